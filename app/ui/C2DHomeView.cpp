/*
 * Hosts the 2D plan in a Qt widget. Mouse, wheel and key events go to the shared input collector
 * tagged as view 2. The plan document draws into a ClientPicture owned here, and each paint copies
 * that picture onto the widget. A right-button release opens the part of the plan's context menu
 * that matches the scene's popup kind. The chosen id goes through OnCommand, which edits the scene
 * directly or through a dialog. Each step finds the scene through the scene manager and returns
 * early when there is none.
 */
#include "app/ui/C2DHomeView.h"

#include "input/InputCollector.h"
#include "app/ui/QtKeyMap.h"
#include "plan2d/ui/C2DHousePropertySetDlg.h"
#include "plan2d/ui/CCADShowControlDlg.h"
#include "plan2d/ui/CLengthPropertyDlg.h"
#include "platform/win_gui/DialogRunner.h"
#include "cad/Dxf.h"
#include "cad/Layer.h"
#include "cad/View.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/win_gui/ClientPicture.h"
#include "platform/win_gui/DeviceContext.h"
#include "scene3d/ISceneMag.h"

#include <QCursor>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

namespace {

// View number sent with every event to the input collector so the plan's events are told apart
// from other views'.
constexpr int kPlanView = 2;

// Function-local static, so the static setPopupRunner can replace it; while it stays empty,
// showContextMenu falls back to QMenu::exec.
C2DHomeView::PopupRunner& popupRunner()
{
    static C2DHomeView::PopupRunner runner;
    return runner;
}

// The rotation cursor from its file, with the hot spot the file names.
const QCursor& rotateCursor()
{
    // Built once on first use. A cursor file starts with a 6-byte header and a 16-byte entry, so
    // 22 bytes cover the first entry, whose hot spot is two little-endian 16-bit values. If the
    // file is short, the hot spot stays at -1,-1, which QCursor takes as the picture's centre. An
    // unreadable file gives the arrow cursor instead.
    static const QCursor cursor = [] {
        QFile file(C2DHomeView::kRotateCursor);
        QPixmap picture(C2DHomeView::kRotateCursor, "cur");
        if (picture.isNull() || !file.open(QIODevice::ReadOnly))
            return QCursor(Qt::ArrowCursor);
        const QByteArray head = file.read(22);
        int hx = -1, hy = -1;
        if (head.size() == 22) { // the first directory entry's hot spot
            hx = static_cast<unsigned char>(head[10]) | static_cast<unsigned char>(head[11]) << 8;
            hy = static_cast<unsigned char>(head[12]) | static_cast<unsigned char>(head[13]) << 8;
        }
        return QCursor(picture, hx, hy);
    }();
    return cursor;
}

// Builds the Qt menu tree recursively. An item with children becomes a sub-menu and its own id is
// dropped; a leaf keeps its command id in the action's data. Every sub-menu is parented to its
// menu, so deleting the root deletes the whole tree.
QMenu* buildMenu(const MenuResource& resource, QWidget* parent)
{
    auto* menu = new QMenu(resource.text, parent);
    for (const MenuResource& item : resource.children) {
        if (!item.children.empty()) {
            menu->addMenu(buildMenu(item, menu));
        } else {
            QAction* action = menu->addAction(item.text);
            action->setData(item.id);
        }
    }
    return menu;
}

} // namespace

// The 1×1 picture is a placeholder until the first resize or takeDocument sizes it to the widget.
// Each change to the picture schedules a repaint through the hook. The widget is opaque because
// the picture always covers it.
C2DHomeView::C2DHomeView(QWidget* parent)
    : BaseView(1, parent), picture_(std::make_unique<ClientPicture>(1, 1))
{
    setObjectName("planView");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_->setChangedHook([this] { update(); });
}

C2DHomeView::~C2DHomeView()
{
    // Clears the document's window only while it still points at this picture, so a newer view
    // that took the document over keeps it.
    if (I2DScene* s = scene(); s && s->document().window() == picture_.get())
        s->document().setWindow(nullptr);
}

I2DScene* C2DHomeView::scene() const
{
    ISceneMag* mag = ISceneMag::getInstance();
    return mag ? &mag->get2DScene() : nullptr;
}

void C2DHomeView::setPopupRunner(PopupRunner runner)
{
    popupRunner() = std::move(runner);
}

void C2DHomeView::setArrowCursor(QWidget* view)
{
    if (view)
        view->setCursor(Qt::ArrowCursor);
}

MenuResource C2DHomeView::menuResource()
{
    // The order of the five submenus must match the Submenu enum, because showContextMenu picks a
    // submenu by its index among the root's actions. Items with id 0 only open a sub-menu.
    MenuResource start{"start", 0,
                       {{"开始画墙", ID_START_DRAW, {}},
                        {"清除", ID_CLEAR, {}},
                        {"添加窗户", ID_ADD_WINDOW, {}},
                        {"添加门", ID_ADD_DOOR, {}},
                        {"撤销", ID_UNDO, {}},
                        {"恢复", ID_REDO, {}},
                        {"CAD图层显示设置", ID_CAD_LAYERS, {}},
                        {"房型一般属性设置", ID_HOUSE_PROPERTIES, {}},
                        {"Cad图纸移动设置", 0, {{"是", ID_CAD_FOLLOWS, {}}, {"否", ID_CAD_STAYS, {}}}}}};
    MenuResource wall{"wall", 0,
                      {{"修改厚度", ID_WALL_THICKNESS, {}},
                       {"修改高度", ID_WALL_HEIGHT, {}},
                       {"删除", ID_WALL_DELETE, {}},
                       {"打断墙壁", ID_WALL_BREAK, {}},
                       {"取消", ID_WALL_CANCEL, {}}}};
    MenuResource window{"window", 0,
                        {{"修改高度", ID_WINDOW_HEIGHT, {}},
                         {"修改宽度", ID_WINDOW_WIDTH, {}},
                         {"修改离地高度", ID_WINDOW_SILL, {}},
                         {"删除", ID_WINDOW_DELETE, {}},
                         {"取消", ID_WINDOW_CANCEL, {}}}};
    MenuResource door{"door", 0,
                      {{"修改高度", ID_DOOR_HEIGHT, {}},
                       {"修改宽度", ID_DOOR_WIDTH, {}},
                       {"改变开门方向", ID_DOOR_SIDE, {}},
                       {"改变门朝向", ID_DOOR_FACING, {}},
                       {"删除", ID_DOOR_DELETE, {}},
                       {"取消", ID_DOOR_CANCEL, {}}}};
    MenuResource endDraw{"EndDraw", 0, {{"结束画墙", ID_END_DRAW, {}}, {"取消", ID_END_DRAW_CANCEL, {}}}};
    return MenuResource{QString(), 253, {start, wall, window, door, endDraw}};
}

int C2DHomeView::submenuFor(int popupKind)
{
    // No menu appears for POPUP_NONE or POPUP_NONE_AFTER_DRAW. Any kind not listed gets the start
    // submenu.
    switch (popupKind) {
    case I2DScene::POPUP_WALL:
        return WALL;
    case I2DScene::POPUP_DOOR:
        return DOOR;
    case I2DScene::POPUP_WINDOW:
        return WINDOW;
    case I2DScene::POPUP_NONE_AFTER_DRAW:
    case I2DScene::POPUP_NONE:
        return -1;
    default:
        return START;
    }
}

bool C2DHomeView::takeDocument()
{
    I2DScene* s = scene();
    // Returns false when there is no scene or when this picture already is the document's window;
    // in that case nothing is reset and nothing is redrawn.
    if (!s || s->document().window() == picture_.get())
        return false;
    // The first time the scene is set up; a later view (a new frame) takes
    // the document's window over.
    I2DSceneDraw& doc = s->document();
    // Zoom and pan are reset, and the input handlers registered, only while the scene has no
    // handlers yet. A second view therefore takes over the current zoom and pan.
    if (!s->handlersRegistered()) {
        doc.setZoom(1.f);
        doc.setPan(0, 0);
        s->registerInputHandlers();
    }
    // A view that was never shown has had no resize event yet.
    if (picture_->width() != width() || picture_->height() != height())
        picture_->resize(width(), height());
    // The picture is already at the widget's size before the document gets it, so its next draw
    // fills the whole view.
    doc.setWindow(picture_.get());
    return true;
}

void C2DHomeView::paintEvent(QPaintEvent*)
{
    // The document is drawn here only when this paint has just taken it. Later changes reach the
    // picture through the document, and the changed hook then triggers a repaint.
    if (takeDocument())
        scene()->document().draw();
    QPainter painter(this);
    painter.drawImage(0, 0, picture_->image());
}

void C2DHomeView::resizeEvent(QResizeEvent* event)
{
    BaseView::resizeEvent(event);
    // The picture follows every resize. The document is redrawn only if this view holds it;
    // otherwise the stale image stays until takeDocument.
    picture_->resize(width(), height());
    if (I2DScene* s = scene(); s && s->document().window() == picture_.get())
        s->document().draw();
}

void C2DHomeView::mousePressEvent(QMouseEvent* event)
{
    const int button = QtKeyMap::buttonIndex(event->button());
    // Only button indices 0 and 2 are forwarded. Focus is taken for any button, so key events
    // reach this view after any click.
    if (button == 0 || button == 2) {
        const QPoint p = event->position().toPoint();
        InputCollector::instance().onButtonDown(p.x(), p.y(), kPlanView, button);
    }
    setFocus(Qt::MouseFocusReason);
}

void C2DHomeView::mouseReleaseEvent(QMouseEvent* event)
{
    const int button = QtKeyMap::buttonIndex(event->button());
    const QPoint p = event->position().toPoint();
    if (button == 0) {
        InputCollector::instance().onButtonUp(p.x(), p.y(), kPlanView, 0);
    } else if (button == 2) {
        InputCollector::instance().onButtonUp(p.x(), p.y(), kPlanView, 2);
        // The menu opens only after the release has been forwarded to the collector.
        showContextMenu();
    }
}

void C2DHomeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    InputCollector::instance().onMouseMove(QtKeyMap::mouseFlags(event->buttons(), event->modifiers()), p.y(),
                                           kPlanView, p.x());
    // Runs on every move, so the cursor follows the scene's cursor kind as soon as it changes.
    updateCursor();
}

void C2DHomeView::wheelEvent(QWheelEvent* event)
{
    // The vertical delta is narrowed to 16 bits. A purely horizontal scroll gives 0 and is not
    // forwarded, but the event is accepted in either case.
    const int delta = static_cast<short>(event->angleDelta().y());
    if (delta != 0)
        InputCollector::instance().onMouseWheel(delta, kPlanView);
    event->accept();
}

void C2DHomeView::keyPressEvent(QKeyEvent* event)
{
    const int code = QtKeyMap::virtualKey(event->key());
    // Keys that QtKeyMap cannot map return a negative code and are dropped. Auto-repeat presses
    // are forwarded, but auto-repeat releases are not.
    if (code >= 0)
        InputCollector::instance().onKeyDown(code, kPlanView);
}

void C2DHomeView::keyReleaseEvent(QKeyEvent* event)
{
    const int code = QtKeyMap::virtualKey(event->key());
    if (code >= 0 && !event->isAutoRepeat())
        InputCollector::instance().onKeyUp(code);
}

void C2DHomeView::updateCursor()
{
    I2DScene* s = scene();
    if (!s)
        return;
    switch (s->cursorKind()) {
    case I2DScene::CURSOR_ARROW:
        setCursor(Qt::ArrowCursor);
        break;
    case I2DScene::CURSOR_MOVE:
        setCursor(Qt::SizeAllCursor);
        break;
    case I2DScene::CURSOR_ROTATE:
        setCursor(rotateCursor());
        break;
    case I2DScene::CURSOR_CROSS:
        setCursor(Qt::CrossCursor);
        break;
    default:
        break; // unknown kinds leave the cursor as it is
    }
}

void C2DHomeView::showContextMenu()
{
    I2DScene* s = scene();
    if (!s)
        return;
    const int which = submenuFor(s->popupKind());
    if (which < 0)
        return;
    // The full menu is rebuilt on each right click and owned by the unique_ptr. The submenu at
    // index `which` is the one shown.
    std::unique_ptr<QMenu> menu(buildMenu(menuResource(), this));
    QMenu* sub = menu->actions().at(which)->menu();
    const QPoint at = QCursor::pos();
    int id = 0;
    if (popupRunner()) {
        id = popupRunner()(*sub, at);
    } else if (QAction* chosen = sub->exec(at)) {
        id = chosen->data().toInt();
    }
    // An id of 0 means the menu was dismissed or a runner chose nothing, so no command runs.
    if (id != 0)
        OnCommand(id);
}

bool C2DHomeView::askLength(float start, float& value)
{
    CLengthPropertyDlg dialog(this);
    dialog.setValue(start);
    // On cancel, `value` is left untouched and false is returned.
    if (runDialog(dialog) != QDialog::Accepted)
        return false;
    value = dialog.value();
    return true;
}

// `edit` is a scene member applied to the entered value. The scene is not null-checked here,
// because every caller reaches this through OnCommand, which has already checked it.
void C2DHomeView::sizeCommand(float start, void (I2DScene::*edit)(float))
{
    float value = start;
    if (!askLength(start, value))
        return; // cancelled: nothing changes, no undo step
    (scene()->*edit)(value);
}

void C2DHomeView::thicknessCommand()
{
    I2DScene& s = *scene();
    float value = 0.f;
    // Unlike the height and width commands, the value is written through setSelectedWallThickness
    // rather than an edit member pointer.
    if (askLength(s.selectedWallThicknessMetres(), value))
        s.setSelectedWallThickness(value);
}

void C2DHomeView::layerCommand()
{
    I2DSceneDraw& doc = scene()->document();
    VorIRI::View* underlay = doc.underlay();
    if (!underlay)
        return;
    const auto& layers = underlay->getLayers();
    // Static empty list, so the reference has something lasting to bind to when the underlay has
    // no drawing.
    static const std::vector<VorIRI::Layer*> none;
    const auto& drawingLayers = underlay->getDxf() ? underlay->getDxf()->getLayers() : none;
    CCADShowControlDlg dialog(this);
    dialog.fillPending = true;
    dialog.layerCount = static_cast<int>(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Names are matched to view layers by index. A view layer with no drawing layer at that
        // index gets an empty name, and a name whose first byte is 0xCC is shown as kNoName.
        std::string name = i < drawingLayers.size() ? drawingLayers[i]->getName() : std::string();
        if (!name.empty() && static_cast<unsigned char>(name[0]) == 0xCC)
            name = kNoName;
        dialog.names.push_back(name);
        if (layers[i]->isVisible())
            dialog.shown.push_back(static_cast<int>(i));
    }
    // Cancel leaves every layer's visibility as it was.
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // On OK every layer is hidden first, then only the indices the dialog returns are shown again.
    // Indices out of range are skipped, and an empty result leaves all layers hidden.
    for (VorIRI::Layer* layer : layers)
        layer->show(false);
    for (int i : dialog.shownResult)
        if (i >= 0 && i < static_cast<int>(layers.size()))
            layers[i]->show(true);
    doc.draw();
}

void C2DHomeView::housePropertyCommand()
{
    I2DScene& s = *scene();
    I2DSceneDraw& doc = s.document();
    C2DHousePropertySetDlg dialog(this);
    // The dialog works in metres: the scene's thickness is divided by kUnitsPerMetre here and
    // multiplied back on OK.
    dialog.thickness = s.defaultThickness() / I2DSceneDraw::kUnitsPerMetre;
    // Six values in a fixed order, wall red, green, blue then opening red, green, blue; the
    // write-back below reads them in the same order.
    dialog.colours = {doc.wallPen.r, doc.wallPen.g, doc.wallPen.b,
                      doc.openingPen.r, doc.openingPen.g, doc.openingPen.b};
    // Called after the fields are set so the dialog's edits show the current values.
    dialog.updateEdits();
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    doc.wallPen = {dialog.colours[0], dialog.colours[1], dialog.colours[2]};
    doc.openingPen = {dialog.colours[3], dialog.colours[4], dialog.colours[5]};
    s.setDefaultThickness(I2DSceneDraw::kUnitsPerMetre * dialog.thickness);
    // The new colours show at once, not with the next edit.
    doc.draw();
}

bool C2DHomeView::OnCommand(int id)
{
    I2DScene* s = scene();
    if (!s)
        return false;
    // The cancel ids are accepted and do nothing. Only ids not listed return false.
    switch (id) {
    case ID_START_DRAW:
        s->startDrawing();
        break;
    case ID_END_DRAW:
        s->endDrawing();
        break;
    case ID_CLEAR:
        s->clearPlan();
        break;
    case ID_ADD_WINDOW:
        s->requestWindowPlacement();
        break;
    case ID_ADD_DOOR:
        s->requestDoorPlacement();
        break;
    case ID_UNDO:
        s->undo();
        break;
    case ID_REDO:
        s->redo();
        break;
    case ID_CAD_LAYERS:
        layerCommand();
        break;
    case ID_HOUSE_PROPERTIES:
        housePropertyCommand();
        break;
    case ID_CAD_FOLLOWS:
        s->setCadFollowsPan(true);
        break;
    case ID_CAD_STAYS:
        s->setCadFollowsPan(false);
        break;
    case ID_WALL_THICKNESS:
        thicknessCommand();
        break;
    case ID_WALL_HEIGHT:
        sizeCommand(s->selectedWallHeightMetres(), &I2DScene::editWallHeight);
        break;
    case ID_WALL_DELETE:
        s->deleteSelectedWall();
        break;
    case ID_WALL_BREAK:
        s->breakSelectedWall();
        break;
    case ID_WINDOW_HEIGHT:
        sizeCommand(s->clickedWindowHeightMetres(), &I2DScene::editWindowHeight);
        break;
    case ID_WINDOW_WIDTH:
        sizeCommand(s->clickedWindowWidthMetres(), &I2DScene::editWindowWidth);
        break;
    case ID_WINDOW_SILL:
        sizeCommand(s->clickedWindowSillMetres(), &I2DScene::editWindowSillHeight);
        break;
    case ID_WINDOW_DELETE:
        s->deleteClickedWindow();
        break;
    case ID_DOOR_HEIGHT:
        sizeCommand(s->clickedDoorHeightMetres(), &I2DScene::editDoorHeight);
        break;
    case ID_DOOR_WIDTH:
        sizeCommand(s->clickedDoorWidthMetres(), &I2DScene::editDoorWidth);
        break;
    case ID_DOOR_SIDE:
        s->toggleClickedDoorSide();
        break;
    case ID_DOOR_FACING:
        s->flipClickedDoorFacing();
        break;
    case ID_DOOR_DELETE:
        s->deleteClickedDoor();
        break;
    case ID_WALL_CANCEL:
    case ID_WINDOW_CANCEL:
    case ID_DOOR_CANCEL:
    case ID_END_DRAW_CANCEL:
        break;
    default:
        return false;
    }
    return true;
}

bool C2DHomeView::saveViewImage(std::string& path)
{
    // The image has the picture's size. It holds the document's saving draw only while this view
    // owns the document; otherwise it is plain black. Either way it goes to saveImage.
    QImage image(picture_->width(), picture_->height(), QImage::Format_RGB32);
    if (I2DScene* s = scene(); s && s->document().window() == picture_.get()) {
        DeviceContext dc(image);
        s->document().drawForSaving(dc);
    } else {
        image.fill(Qt::black);
    }
    return saveImage(image, path);
}
