#pragma once

#include "app/ui/NativeView3D.h"
#include "scene3d/IViewWindow.h"

#include <QElapsedTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class I3DScene;
class QCursor;
class QMenu;
class QPoint;
class ViewCursorPort;

// The 3D view: the window the graphics world renders into and from which
// the 3D input comes. Its first paint starts the 3D side; every paint renders
// a frame (not between the steps of a roam walk, nor sooner than the frame
// interval allows) and processes the bus.
class CDomivoView : public NativeView3D, public IViewWindow
{
public:
    // Commands of the view (menus come with the 3D interaction).
    enum Command {
        ID_MODEL_PROPERTY = 32811, ID_TOP_ROTATE_LOCK = 32812, ID_TOP_ROTATE_UNLOCK = 32882,
        ID_MODEL_DISPLAY_ON = 32813, ID_MODEL_DISPLAY_OFF = 32814, ID_MODEL_LIGHT = 32826,
        ID_DELETE_MODEL = 32864, ID_ROTATE_VALUES = 32881, ID_MOVE_MODE = 32885, ID_HEIGHT_MODE = 32887,
        ID_H_ROTATE_VALUE = 32888, ID_TURN_MODE = 32889, ID_V_ROTATE_VALUE = 32890, ID_TILT_MODE = 32891,
        ID_HEIGHT_VALUE = 32907, ID_CUT_WALL = 32920, ID_ADJUST_TEXTURE = 32863, ID_REMOVE_TEXTURE = 32896,
        ID_FLOOR_REFLECTIVITY = 32934,
        ID_ACCEPTED_1 = 32897, ID_ACCEPTED_2 = 32898
    };
    // Sub-menus of menu 252.
    enum SubMenu { MENU_NONE = -1, MENU_MODEL = 0, MENU_CAMERA = 1, MENU_HOUSE = 2 };

    explicit CDomivoView(QWidget* parent);
    ~CDomivoView() override;

    // Whether the 3D side has been started in this process.
    static bool graphicsStarted();
    // Draws at most one frame per `ms` milliseconds (0: every paint); a paint
    // sooner than that processes the bus and draws once the time is up.
    // While a bake runs its threads need the processor more than the view
    // needs more frames than that.
    static void setFrameInterval(int ms);
    static int frameInterval();
    // Frames drawn by the 3D views of this process so far: work done in
    // steps between frames waits for one before its next step.
    static unsigned long framesDrawn();

    // A command; false when the view has no handler for it. The bus runs its
    // deferred calls first.
    bool OnCommand(int id);
    // Later issues add their commands here.
    void setCommandHandler(int id, std::function<void()> handler);

    // Menu 252's sub-menu for the last right click (the release has run the
    // scene's right-click handlers): the model or house menu for the context
    // model, the camera menu after a click on empty space in the top view.
    int contextSubMenu() const;
    QMenu* subMenu(int index) const;
    // Shows a sub-menu at a global point; tests replace it. It returns the
    // chosen command (0 for none).
    using MenuShower = std::function<int(QMenu& menu, const QPoint& global)>;
    void setMenuShower(MenuShower shower) { menuShower_ = std::move(shower); }

    // The view's own picture: a frame rendered now and read back from the
    // render window, whatever covers the view on the screen (panels,
    // dialogs). Before the graphics start, the screen's picture.
    bool saveViewImage(std::string& path) override;

    // IViewWindow
    unsigned long nativeHandle() const override;
    int width() const override { return QWidget::width(); }
    int height() const override { return QWidget::height(); }
    QObject* wakeObject() override { return this; }

protected:
    // Another window of the program closed, moved or shrank: what it covered
    // is drawn again (the render window is the engine's own child window,
    // whose exposures never reach Qt).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    I3DScene* scene() const;
    void paint3D();
    // False (a frame drawn later) when the last frame is too recent.
    bool frameDue();
    void resize3D(int w, int h);
    // The drop cursor while a drop is carried out, else the arrow.
    void updateCursor();
    static const QCursor& dropCursor();
    void buildMenu();
    void addModelCommands();
    void showContextMenu(const QPoint& local);
    // Held input ends before a menu or dialog takes the mouse.
    void endHeldInput();

    std::map<int, std::function<void()>> commands_;
    std::vector<QMenu*> subMenus_;
    MenuShower menuShower_;
    std::unique_ptr<ViewCursorPort> cursorPort_;
    QElapsedTimer lastFrame_;
    bool framePending_ = false;
};
