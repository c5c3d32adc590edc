#pragma once

#include <map>
#include <set>
#include <string>

// The tool bar's state without its widgets: the 20 buttons with their command
// ids, pictures and places, the command table of the panel mode, the drawing
// state and what a press sends.
class ToolBarModel
{
public:
    static constexpr int kButtons = 20;
    static constexpr int kShowButton = 17;

    struct Rect
    {
        int left, top, right, bottom;
    };
    // The three pictures of a button as file names ("" for none).
    struct Pictures
    {
        std::string normal, pressed, focus;
    };

    // Button n (1-based): command id, picture name ("" for 18 to 20), place.
    static int commandId(int button);
    static int buttonOf(int commandId); // 0 when no button has the id
    static std::string pictureName(int button);
    static Rect geometry(int button);

    // Fills the command table for mode 2 (plan), 3 (3D) or 4 (web); any
    // other value empties the table and keeps the mode.
    void setPanelMode(int mode);
    int panelMode() const { return panelMode_; }
    bool isEnabled(int commandId) const;

    // The drawing state for n (0, 1, 11 and -1 change it; other n keep it)
    // and the current button index n.
    void setCurrentButton(int n);
    int currentButton() const { return current_; }
    bool drawnUsable(int button) const { return usable_.count(button) != 0; }
    Pictures pictures(int button) const;

    bool showFlag() const { return show_; }

    // A press of the button with this command id. Returns the bus message id
    // to send, 0 when only the deferred calls run, -1 when the command is not
    // enabled (nothing happens). Updates the drawing state and the show flag.
    int press(int commandId);

private:
    std::map<int, bool> commands_;
    int panelMode_ = 0;
    std::set<int> usable_;
    int current_ = -2;
    bool show_ = false;
};
