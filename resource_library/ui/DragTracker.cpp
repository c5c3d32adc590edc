/*
 * Maps the library panel's drag events onto the drop fields it shares with the scene manager, and
 * returns whether the list drag goes on and whether to show the drag cursor. Each entry point
 * first checks for a drop the scene manager consumed, which ends the list drag. takePressed is the
 * shared step: it makes the pressed resource pending or, for anything else under the press,
 * cancels the drag.
 */
#include "resource_library/ui/DragTracker.h"

void DragTracker::takePressed(Fields& fields, const Input& in, Outcome& out)
{
    out.dragCursor = true;
    if (in.pressed == Pressed::Resource) {
        fields.dropState = kPending;
        fields.dropResourceName = in.pressedName;
    } else {
        // A folder entry, or an index that names no item (the list was refilled).
        out.listDragging = false;
        out.dragCursor = false;
        fields.dropState = kNone;
    }
}

DragTracker::Outcome DragTracker::timerTick(Fields& fields, const Input& in)
{
    Outcome out;
    out.listDragging = in.listDragging;
    // A consumed drop clears listDragging, so with the pointer over the panel the tick falls to
    // the last branch. Example: state -2, pointer in the panel and the list dragging gives state
    // -1 and no drag.
    if (fields.dropState == kConsumed)
        out.listDragging = false;
    if (in.cursorInPanel && out.listDragging && fields.dropState != kConsumed) {
        if (in.leftDown) {
            takePressed(fields, in, out);
        } else {
            out.listDragging = false;
            fields.dropState = kNone;
        }
    } else if (in.cursorInPanel && !out.listDragging) {
        fields.dropState = kNone;
    }
    return out;
}

DragTracker::Outcome DragTracker::panelMove(Fields& fields, const Input& in)
{
    Outcome out;
    out.listDragging = in.listDragging;
    if (fields.dropState == kConsumed) {
        out.listDragging = false;
        return out;
    }
    if (!in.cursorInPanel || !in.listDragging)
        return out;
    if (in.onlyLeftHeld) {
        takePressed(fields, in, out);
    } else if (in.noButtonHeld) {
        fields.dropState = kNone;
        out.listDragging = false;
    }
    return out;
}

DragTracker::Outcome DragTracker::leavePanel(Fields& fields, const Input& in)
{
    Outcome out;
    out.listDragging = in.listDragging;
    if (fields.dropState == kConsumed) {
        out.listDragging = false;
        return out;
    }
    if (in.listDragging)
        takePressed(fields, in, out);
    return out;
}

void DragTracker::pressOnItem(Fields& fields)
{
    if (fields.dropState == kConsumed)
        fields.dropState = kNone;
}
