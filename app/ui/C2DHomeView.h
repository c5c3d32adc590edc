#pragma once

#include "app/ui/BaseView.h"
#include "app/ui/CColorMenu.h"

#include <functional>
#include <memory>

class ClientPicture;
class I2DScene;
class QMenu;

// The plan view: feeds its mouse and key events to the input collector
// (view 2), shows the plan document's picture, sets the cursor the plan scene
// asks for, opens the plan's context menu (menu 253) after a right click and
// carries out its commands, and saves the plan as a picture. It reaches the
// plan scene through the scene manager; without one it shows a black plan.
class C2DHomeView : public BaseView
{
public:
    enum Command {
        ID_START_DRAW = 32804, ID_END_DRAW = 32805, ID_ADD_WINDOW = 32806, ID_ADD_DOOR = 32807,
        ID_CLEAR = 32809, ID_WALL_THICKNESS = 32811, ID_UNDO = 32812, ID_REDO = 32813,
        ID_WALL_HEIGHT = 32825, ID_WINDOW_HEIGHT = 32827, ID_WINDOW_WIDTH = 32828,
        ID_WINDOW_SILL = 32829, ID_WINDOW_DELETE = 32830, ID_WINDOW_CANCEL = 32831,
        ID_DOOR_HEIGHT = 32832, ID_DOOR_WIDTH = 32833, ID_DOOR_DELETE = 32834, ID_DOOR_CANCEL = 32835,
        ID_WALL_DELETE = 32837, ID_WALL_CANCEL = 32838, ID_END_DRAW_CANCEL = 32842,
        ID_DOOR_SIDE = 32846, ID_DOOR_FACING = 32847, ID_WALL_BREAK = 32905, ID_CAD_LAYERS = 32917,
        ID_HOUSE_PROPERTIES = 32918, ID_CAD_FOLLOWS = 32924, ID_CAD_STAYS = 32925
    };
    enum Submenu { START = 0, WALL = 1, WINDOW = 2, DOOR = 3, END_DRAW = 4 };
    static constexpr const char* kRotateCursor = "res/rotate.cur";
    static constexpr const char* kNoName = "无名称";

    // Shows the popup at the screen point and returns the chosen command id,
    // 0 for none; tests replace it.
    using PopupRunner = std::function<int(QMenu& menu, const QPoint& screen)>;

    explicit C2DHomeView(QWidget* parent);
    ~C2DHomeView() override;

    // The plan document draws into this view from now on, at its size (the
    // first paint does it; so does a command that needs the view's size
    // before then). False when it did already.
    bool takeDocument();

    // The plan's context menu (menu 253): the submenus "start", "wall",
    // "window", "door" and "EndDraw".
    static MenuResource menuResource();
    // The submenu for a popup kind of the plan scene; -1 for none.
    static int submenuFor(int popupKind);

    // A command of the context menu; false for an unknown id.
    bool OnCommand(int id);
    bool saveViewImage(std::string& path) override;
    ClientPicture& picture() { return *picture_; }

    static void setPopupRunner(PopupRunner runner);
    // Sets the arrow cursor on the view; nothing without a view.
    static void setArrowCursor(QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    I2DScene* scene() const;
    void updateCursor();
    void showContextMenu();
    // Runs the length dialog from the start value; true with the value on OK.
    bool askLength(float start, float& value);
    void sizeCommand(float start, void (I2DScene::*edit)(float));
    void thicknessCommand();
    void layerCommand();
    void housePropertyCommand();

    std::unique_ptr<ClientPicture> picture_;
};
