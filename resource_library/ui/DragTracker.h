#pragma once

#include <string>

// The library panel's side of dragging a resource into a view, without
// widgets: what the drag timer and the panel's own mouse moves write into the
// scene manager's drop fields. States: 1 pending (name set), -1 none,
// -2 consumed by the scene manager.
class DragTracker
{
public:
    static constexpr int kPending = 1;
    static constexpr int kNone = -1;
    static constexpr int kConsumed = -2;

    // What is under the pressed index of the list.
    enum class Pressed { Nothing, Folder, Resource };

    struct Fields
    {
        int dropState = kNone;
        std::string dropResourceName;
    };
    struct Input
    {
        bool cursorInPanel = false;
        bool listDragging = false;
        bool leftDown = false;     // the timer: the left button's state
        bool onlyLeftHeld = false; // a mouse move: exactly the left button held
        bool noButtonHeld = false; // a mouse move: no button held
        Pressed pressed = Pressed::Nothing;
        std::string pressedName;
    };
    struct Outcome
    {
        bool listDragging = false;
        bool dragCursor = false; // show the drag cursor
    };

    // One tick of the 20 ms timer.
    static Outcome timerTick(Fields& fields, const Input& in);
    // A mouse move over the panel (or over its list, inside the panel).
    static Outcome panelMove(Fields& fields, const Input& in);
    // The list's drag leaves the panel: a move with the left button held or
    // the release outside it (the list keeps the pointer until the release).
    // The pressed resource becomes pending whether or not a tick or a move
    // saw the pointer over the panel first: a quick drag, or moves the
    // window system merged, give them no chance.
    static Outcome leavePanel(Fields& fields, const Input& in);
    // A left press on a list item starts a new drag: a drop consumed before
    // it is over and must not end the new one at the next tick.
    static void pressOnItem(Fields& fields);

private:
    static void takePressed(Fields& fields, const Input& in, Outcome& out);
};
