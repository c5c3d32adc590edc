/*
 * Turns Qt events on the 3D view into calls on the scene held by the scene manager and onto the
 * input collector, and renders the scene in it. The graphics start once per process, on the first
 * paint under X11; after that, each paint renders at most one throttled frame and then drains the
 * message bus. Right-button releases open one of three context menus chosen from the scene's
 * state. The menus and OnCommand share commands_, a table from command id to handler, which the
 * constructor and addModelCommands fill and setCommandHandler can replace.
 */
#include "app/ui/CDomivoView.h"

#include "scene3d/ui/HouseNodeCommands.h"

#include "app/ui/QtKeyMap.h"
#include "bus/MessageService.h"
#include "input/InputCollector.h"
#include "platform/corelane/IWorld.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "app/ui/ViewCursorPort.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/interaction/DialogValues.h"
#include "scene3d/ui/CModelHRotateSetDlg.h"
#include "scene3d/ui/CModelHeightSetDlg.h"
#include "scene3d/ui/CModelPropertyDlg.h"
#include "scene3d/ui/CModelRotateSetDlg.h"
#include "scene3d/ui/CModelVRotateSetDlg.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The view code passed with every input event this view forwards to the input collector.
constexpr int kView3D = 3;

// Process-wide rather than per view: once any view has started the graphics, no other view starts
// them again.
bool& startedFlag()
{
    static bool started = false;
    return started;
}

int& frameIntervalMs()
{
    static int ms = 0;
    return ms;
}

unsigned long& framesDrawnCount()
{
    static unsigned long count = 0;
    return count;
}

} // namespace

CDomivoView::CDomivoView(QWidget* parent) : NativeView3D(parent)
{
    // Each of these sends its own id on the bus, with the scene's context model, or -1 when there
    // is no scene.
    for (int id : {ID_MODEL_DISPLAY_ON, ID_MODEL_DISPLAY_OFF, ID_MODEL_LIGHT}) {
        commands_[id] = [this, id] {
            I3DScene* s = scene();
            if (MessageService* bus = MessageService::getInstance())
                bus->sendMessage(std::make_shared<MessageData>(id, s ? s->contextModel : -1));
        };
    }
    // These do nothing, but because they are registered, OnCommand still reports them as handled.
    commands_[ID_ACCEPTED_1] = [] {};
    commands_[ID_ACCEPTED_2] = [] {};
    // The port is registered with the scene here and unregistered in the destructor only if the
    // scene still holds this view's port.
    cursorPort_ = std::make_unique<ViewCursorPort>(*this);
    if (I3DScene* s = scene())
        s->setCursorPort(cursorPort_.get());
    addModelCommands();
    buildMenu();
}

CDomivoView::~CDomivoView()
{
    if (I3DScene* s = scene())
        if (s->cursorPort() == cursorPort_.get())
            s->setCursorPort(nullptr);
    // The render window lives in this window: the graphics go first.
    if (engineAttached())
        if (I3DScene* s = scene())
            s->releaseGraphics();
}

bool CDomivoView::graphicsStarted()
{
    return startedFlag();
}

I3DScene* CDomivoView::scene() const
{
    ISceneMag* mag = ISceneMag::getInstance();
    return mag ? &mag->get3DScene() : nullptr;
}

unsigned long CDomivoView::nativeHandle() const
{
    // winId() is non-const and can create the native window, hence the cast.
    return static_cast<unsigned long>(const_cast<CDomivoView*>(this)->winId());
}

void CDomivoView::paintEvent(QPaintEvent* event)
{
    ISceneMag* mag = ISceneMag::getInstance();
    // The render window needs an X window to live in (Qt's xcb platform).
    const bool x11 = QGuiApplication::platformName() == "xcb";
    // The base paint is used until a scene manager exists on xcb, and again once the engine is
    // attached or started.
    if (!mag || !x11 || engineAttached() || startedFlag()) {
        NativeView3D::paintEvent(event);
        return;
    }
    // First paint with a scene: the view becomes a native window and the 3D
    // side starts in it.
    startedFlag() = true;
    // Order matters: the callbacks are attached first, then the application-wide filter, then
    // winId() makes the widget native so init3D gets a real window, then the first frame is drawn.
    attachEngine([this] { paint3D(); }, [this](int w, int h) { resize3D(w, h); });
    qApp->installEventFilter(this);
    winId();
    mag->init3D(this);
    paint3D();
}

void CDomivoView::setFrameInterval(int ms)
{
    // Negative values clamp to 0, which turns throttling off; the interval is shared by all views.
    frameIntervalMs() = std::max(0, ms);
}

int CDomivoView::frameInterval()
{
    return frameIntervalMs();
}

unsigned long CDomivoView::framesDrawn()
{
    return framesDrawnCount();
}

// Example: with a 40 ms interval and 15 ms since the last frame, this returns false and arms one
// 25 ms timer whose update() repaints later; further paints before it fires arm nothing more.
bool CDomivoView::frameDue()
{
    const int interval = frameIntervalMs();
    if (interval > 0 && lastFrame_.isValid() && lastFrame_.elapsed() < interval) {
        if (!framePending_) {
            framePending_ = true;
            QTimer::singleShot(static_cast<int>(interval - lastFrame_.elapsed()), this, [this] {
                framePending_ = false;
                update();
            });
        }
        return false;
    }
    lastFrame_.start();
    return true;
}

void CDomivoView::paint3D()
{
    I3DScene* s = scene();
    // frameDue comes last, so no throttle timer starts while there is no scene or the roam walk
    // loop runs without an active step.
    if (s && !(s->viewMode == I3DScene::VIEW_ROAM && s->walkLoopRunning && !s->walkStepActive) && frameDue()) {
        // A resize that came while the graphics were starting found no world
        // to resize; the picture then keeps its first size in a larger view.
        if (s->getWorld() && (s->getWorld()->getWidth() != width() || s->getWorld()->getHeight() != height()))
            resize3D(width(), height());
        s->renderFrame();
        ++framesDrawnCount();
    }
    // The bus is drained on every paint, even when no frame is drawn; a bus wake relies on this
    // repaint.
    if (MessageService* bus = MessageService::getInstance())
        bus->processMessages();
}

// Renders a fresh frame, lets the world write it to a PNG in a temporary folder removed when the
// function returns, reloads it and saves it to path; any failed step returns false. Without an
// attached engine or a world, the base view's image is used.
bool CDomivoView::saveViewImage(std::string& path)
{
    I3DScene* s = scene();
    if (!engineAttached() || !s || !s->getWorld())
        return NativeView3D::saveViewImage(path);
    s->renderFrame();
    QTemporaryDir folder;
    const std::string rendered = folder.filePath("view.png").toStdString();
    QImage picture;
    if (!folder.isValid() || !s->getWorld()->writeContentsToFile(rendered) ||
        !picture.load(QString::fromStdString(rendered)))
        return false;
    return saveImage(picture, path);
}

bool CDomivoView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter is installed on the whole application, so it sees events of other top-level
    // windows; when one of them hides, moves or resizes while this view is visible, the view
    // repaints, which redraws the native 3D picture.
    if (type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && widget != window() && isVisible())
            update();
    }
    return NativeView3D::eventFilter(watched, event);
}

void CDomivoView::resize3D(int w, int h)
{
    I3DScene* s = scene();
    // Does nothing until the world exists; the camera ratio follows the new size.
    if (!s || !s->getWorld())
        return;
    s->getWorld()->resize(w, h);
    s->updateCameraRatio();
}

bool CDomivoView::OnCommand(int id)
{
    if (MessageService* bus = MessageService::getInstance())
        bus->sendMessage(nullptr); // deferred calls before any command
    auto it = commands_.find(id);
    // Unknown ids return false so the caller can handle them itself.
    if (it == commands_.end())
        return false;
    it->second();
    return true;
}

void CDomivoView::setCommandHandler(int id, std::function<void()> handler)
{
    commands_[id] = std::move(handler);
}

void CDomivoView::mousePressEvent(QMouseEvent* event)
{
    const int button = QtKeyMap::buttonIndex(event->button());
    // Only buttons 0 and 2 reach the collector; every press still takes focus so that key events
    // come to this view.
    if (button == 0 || button == 2) {
        const QPoint p = event->position().toPoint();
        InputCollector::instance().onButtonDown(p.x(), p.y(), kView3D, button);
    }
    setFocus(Qt::MouseFocusReason);
}

void CDomivoView::mouseReleaseEvent(QMouseEvent* event)
{
    const int button = QtKeyMap::buttonIndex(event->button());
    const QPoint p = event->position().toPoint();
    if (button == 0) {
        InputCollector::instance().onButtonUp(p.x(), p.y(), kView3D, 0);
        updateCursor();
    } else if (button == 2) {
        InputCollector::instance().onButtonUp(p.x(), p.y(), kView3D, 2);
        // The button-up is sent first, then the menu opens from the scene's state at that moment.
        showContextMenu(p);
    }
    setFocus(Qt::MouseFocusReason);
}

void CDomivoView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The arguments go in the order the collector's onMouseMove declares.
    InputCollector::instance().onMouseMove(QtKeyMap::mouseFlags(event->buttons(), event->modifiers()), p.y(), kView3D,
                                           p.x());
    updateCursor();
    setFocus(Qt::MouseFocusReason);
}

void CDomivoView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (QtKeyMap::buttonIndex(event->button()) == 0)
        InputCollector::instance().onDoubleClick(p.x(), p.y(), 0);
}

void CDomivoView::wheelEvent(QWheelEvent* event)
{
    // The vertical delta is narrowed to 16 bits; a usual wheel notch of 120 passes unchanged, and
    // a delta of 0, such as a purely horizontal scroll, is dropped.
    const int delta = static_cast<short>(event->angleDelta().y());
    if (delta != 0)
        InputCollector::instance().onMouseWheel(delta, kView3D);
    event->accept();
    setFocus(Qt::MouseFocusReason);
}

void CDomivoView::keyPressEvent(QKeyEvent* event)
{
    const int code = QtKeyMap::virtualKey(event->key());
    // Keys without a mapping give a negative code and are ignored; auto-repeated presses are
    // forwarded.
    if (code >= 0)
        InputCollector::instance().onKeyDown(code, kView3D);
}

void CDomivoView::keyReleaseEvent(QKeyEvent* event)
{
    const int code = QtKeyMap::virtualKey(event->key());
    // Auto-repeat releases are dropped, so a held key gives a single key-up when it is really
    // released.
    if (code >= 0 && !event->isAutoRepeat())
        InputCollector::instance().onKeyUp(code);
}

const QCursor& CDomivoView::dropCursor()
{
    // Loaded once for the process, relative to the working folder, with the hotspot at the image
    // centre; when the file cannot be read, the standard drag-move cursor is used.
    static const QCursor cursor = [] {
        QImage image = QImageReader("res/rotate1.cur").read();
        if (image.isNull())
            return QCursor(Qt::DragMoveCursor);
        return QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2);
    }();
    return cursor;
}

void CDomivoView::updateCursor()
{
    I3DScene* s = scene();
    if (s && s->dropInProgress)
        setCursor(dropCursor());
    else
        setCursor(Qt::ArrowCursor);
}

void CDomivoView::focusOutEvent(QFocusEvent* event)
{
    // A menu or dialog of our own ends held input before it opens.
    if (event->reason() != Qt::PopupFocusReason)
        endHeldInput();
    NativeView3D::focusOutEvent(event);
}

void CDomivoView::endHeldInput()
{
    if (I3DScene* s = scene())
        s->endHeldInput();
}

// Each action stores its command id as data, which showContextMenu reads back to call OnCommand.
void CDomivoView::buildMenu()
{
    struct Item
    {
        const char* text;
        int command;
    };
    auto add = [](QMenu& menu, const std::vector<Item>& items) {
        for (const Item& item : items) {
            QAction* action = menu.addAction(QString::fromUtf8(item.text));
            action->setData(item.command);
        }
    };
    auto* model = new QMenu(QString::fromUtf8("OperationModelMainMenu"), this);
    add(*model, {{"移动家具", ID_MOVE_MODE}});
    QMenu* rotate = model->addMenu(QString::fromUtf8("旋转家具"));
    add(*rotate, {{"水平旋转设定", ID_H_ROTATE_VALUE},
                  {"水平旋转鼠标控制", ID_TURN_MODE},
                  {"垂直旋转设定", ID_V_ROTATE_VALUE},
                  {"垂直旋转鼠标控制", ID_TILT_MODE}});
    QMenu* height = model->addMenu(QString::fromUtf8("调节高度"));
    add(*height, {{"鼠标拖动调节", ID_HEIGHT_MODE}, {"设置数值调节", ID_HEIGHT_VALUE}});
    add(*model, {{"删除模型", ID_DELETE_MODEL}, {"设置为灯", ID_MODEL_LIGHT}});
    auto* camera = new QMenu(QString::fromUtf8("CommonMainMenu"), this);
    add(*camera, {{"漫游模式摄像机旋转锁定", ID_TOP_ROTATE_LOCK}, {"漫游模式摄像机旋转解锁", ID_TOP_ROTATE_UNLOCK}});
    auto* house = new QMenu(QString::fromUtf8("houseMenu"), this);
    add(*house, {{"墙纸地板调整", 32863}, {"删除墙纸地板", 32896}, {"切割墙壁", ID_CUT_WALL}, {"地面反光度设置", 32934}});
    // subMenu picks by position in this list, so reordering it changes which menu each index
    // opens.
    subMenus_ = {model, camera, house};
}

QMenu* CDomivoView::subMenu(int index) const
{
    // Any index outside the list gives null, and showContextMenu then shows nothing.
    return index >= 0 && index < static_cast<int>(subMenus_.size()) ? subMenus_[static_cast<std::size_t>(index)]
                                                                      : nullptr;
}

int CDomivoView::contextSubMenu() const
{
    I3DScene* s = scene();
    if (!s)
        return MENU_NONE;
    // A model under the right click wins over the camera menu; the house menu is used when that
    // model's node is a house entity.
    if (s->contextModel != -1)
        return s->isHouseEntity(s->getModelNode(s->contextModel)) ? MENU_HOUSE : MENU_MODEL;
    // The camera menu needs both a right click in the top view and the top view still active.
    if (s->topRightClick && s->viewMode == I3DScene::VIEW_TOP)
        return MENU_CAMERA;
    return MENU_NONE;
}

void CDomivoView::showContextMenu(const QPoint& local)
{
    QMenu* menu = subMenu(contextSubMenu());
    if (!menu)
        return;
    // Held input ends before the menu takes focus, because the focus-out handler skips popup
    // reasons.
    endHeldInput();
    const QPoint global = mapToGlobal(local);
    int command = 0;
    // When menuShower_ is set, it picks the command in place of the modal exec; a result of 0
    // (cancelled, or an action without data) runs nothing.
    if (menuShower_) {
        command = menuShower_(*menu, global);
    } else if (QAction* chosen = menu->exec(global)) {
        command = chosen->data().toInt();
    }
    if (command > 0)
        OnCommand(command);
}

void CDomivoView::addModelCommands()
{
    // Builds a handler that clears the scene's drag modes and then sets one flag through a pointer
    // to member, so the four mode commands differ only in the flag.
    auto setMode = [this](bool I3DScene::*flag) {
        return [this, flag] {
            if (I3DScene* s = scene()) {
                s->clearDragModes();
                s->*flag = true;
            }
        };
    };
    commands_[ID_MOVE_MODE] = setMode(&I3DScene::moveMode);
    commands_[ID_HEIGHT_MODE] = setMode(&I3DScene::heightMode);
    commands_[ID_TURN_MODE] = setMode(&I3DScene::turnMode);
    commands_[ID_TILT_MODE] = setMode(&I3DScene::tiltMode);
    commands_[ID_TOP_ROTATE_LOCK] = [this] {
        if (I3DScene* s = scene())
            s->topRotationUnlocked = false;
    };
    commands_[ID_TOP_ROTATE_UNLOCK] = [this] {
        if (I3DScene* s = scene())
            s->topRotationUnlocked = true;
    };
    commands_[ID_MODEL_PROPERTY] = [this] {
        I3DScene* s = scene();
        if (!s)
            return;
        endHeldInput();
        CModelPropertyDlg dialog(this);
        if (runDialog(dialog) != QDialog::Accepted)
            return;
        const int id = s->contextModel;
        // Deleting replaces the scale and property changes; in either case contextModel is reset
        // to -1 afterwards, so later commands do not act on the same model.
        if (dialog.deleteModel()) {
            s->deleteSelectedModel(id);
        } else {
            s->applyModelScale(id, dialog.scale());
            s->setModelProperties(id, dialog.showShadow(), dialog.setStatic());
        }
        s->contextModel = -1;
        s->redraw();
    };
    commands_[ID_DELETE_MODEL] = [this] {
        I3DScene* s = scene();
        // Refused when no node is under the context model or when it is part of the house.
        if (!s || !s->getModelNode(s->contextModel) || s->isHousePart(s->contextModel))
            return;
        s->deleteSelectedModel(s->contextModel);
        s->contextModel = -1;
        s->redraw();
    };
    commands_[ID_ROTATE_VALUES] = [this] {
        I3DScene* s = scene();
        if (!s || s->contextModel == -1)
            return;
        endHeldInput();
        CModelRotateSetDlg dialog(this);
        if (runDialog(dialog) != QDialog::Accepted)
            return;
        // Each axis is applied on its own, only when its angle passes rotateAngleApplies, and the
        // scene redraws even when neither does.
        if (interaction::rotateAngleApplies(dialog.horizontal()))
            s->rotateModelByValue(s->contextModel, true, dialog.horizontal());
        if (interaction::rotateAngleApplies(dialog.vertical()))
            s->rotateModelByValue(s->contextModel, false, dialog.vertical());
        s->redraw();
    };
    commands_[ID_H_ROTATE_VALUE] = [this] {
        I3DScene* s = scene();
        if (!s || !s->getModelNode(s->contextModel))
            return;
        endHeldInput();
        CModelHRotateSetDlg dialog(this);
        if (runDialog(dialog) != QDialog::Accepted)
            return;
        s->rotateModelByValue(s->contextModel, true, dialog.angle());
        s->redraw();
    };
    commands_[ID_V_ROTATE_VALUE] = [this] {
        I3DScene* s = scene();
        if (!s || !s->getModelNode(s->contextModel))
            return;
        endHeldInput();
        CModelVRotateSetDlg dialog(this);
        if (runDialog(dialog) != QDialog::Accepted)
            return;
        // The up and down fields combine into one signed angle; 0 means no rotation, but the scene
        // still redraws.
        const float angle = interaction::verticalRotateAngle({dialog.up(), dialog.down()});
        if (angle != 0)
            s->rotateModelByValue(s->contextModel, false, angle);
        s->redraw();
    };
    commands_[ID_HEIGHT_VALUE] = [this] {
        I3DScene* s = scene();
        float height = 0;
        // No dialog opens unless the current bottom height can be read; it is shown in metres and
        // converted back to units when stored.
        if (!s || !s->getModelBottomHeight(s->contextModel, height))
            return;
        endHeldInput();
        CModelHeightSetDlg dialog(this);
        dialog.setValue(0, interaction::unitsToMetres(height));
        if (runDialog(dialog) != QDialog::Accepted)
            return;
        s->setModelBottomHeight(s->contextModel, interaction::metresToUnits(dialog.height()));
        s->redraw();
    };
    // The house part under the last right click.
    commands_[ID_ADJUST_TEXTURE] = [this] {
        if (I3DScene* s = scene())
            HouseNodeCommands::adjustTexture(*s, s->getModelNode(s->contextModel), this);
    };
    commands_[ID_REMOVE_TEXTURE] = [this] {
        if (I3DScene* s = scene())
            HouseNodeCommands::removeTexture(*s, s->getModelNode(s->contextModel));
    };
    commands_[ID_FLOOR_REFLECTIVITY] = [this] {
        if (I3DScene* s = scene())
            HouseNodeCommands::setReflectivity(*s, this);
    };
    commands_[ID_CUT_WALL] = [this] {
        I3DScene* s = scene();
        // Wall cutting starts only from the free or roam view; the mode it leaves is kept in
        // previousViewMode.
        if (!s || (s->viewMode != I3DScene::VIEW_FREE && s->viewMode != I3DScene::VIEW_ROAM))
            return;
        s->previousViewMode = s->viewMode;
        s->viewMode = I3DScene::VIEW_WALL_CUT;
    };
}
