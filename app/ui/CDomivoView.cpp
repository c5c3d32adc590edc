#include "app/ui/CDomivoView.h"

#include "app/ui/QtKeyMap.h"
#include "bus/MessageService.h"
#include "input/InputCollector.h"
#include "platform/corelane/IWorld.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>

namespace {

constexpr int kView3D = 3;

bool& startedFlag()
{
    static bool started = false;
    return started;
}

} // namespace

CDomivoView::CDomivoView(QWidget* parent) : NativeView3D(parent)
{
    for (int id : {ID_MODEL_DISPLAY_ON, ID_MODEL_DISPLAY_OFF, ID_MODEL_LIGHT}) {
        commands_[id] = [this, id] {
            I3DScene* s = scene();
            if (MessageService* bus = MessageService::getInstance())
                bus->sendMessage(std::make_shared<MessageData>(id, s ? s->contextModel : -1));
        };
    }
    commands_[ID_ACCEPTED_1] = [] {};
    commands_[ID_ACCEPTED_2] = [] {};
}

CDomivoView::~CDomivoView()
{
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
    return static_cast<unsigned long>(const_cast<CDomivoView*>(this)->winId());
}

void CDomivoView::paintEvent(QPaintEvent* event)
{
    ISceneMag* mag = ISceneMag::getInstance();
    // The render window needs an X window to live in (Qt's xcb platform).
    const bool x11 = QGuiApplication::platformName() == "xcb";
    if (!mag || !x11 || engineAttached() || startedFlag()) {
        NativeView3D::paintEvent(event);
        return;
    }
    // First paint with a scene: the view becomes a native window and the 3D
    // side starts in it.
    startedFlag() = true;
    attachEngine([this] { paint3D(); }, [this](int w, int h) { resize3D(w, h); });
    winId();
    mag->init3D(this);
    paint3D();
}

void CDomivoView::paint3D()
{
    I3DScene* s = scene();
    if (s && !(s->viewMode == I3DScene::VIEW_ROAM && s->walkLoopRunning && !s->walkStepActive))
        s->renderFrame();
    if (MessageService* bus = MessageService::getInstance())
        bus->processMessages();
}

void CDomivoView::resize3D(int w, int h)
{
    I3DScene* s = scene();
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
    }
    setFocus(Qt::MouseFocusReason);
}

void CDomivoView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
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
    const int delta = static_cast<short>(event->angleDelta().y());
    if (delta != 0)
        InputCollector::instance().onMouseWheel(delta, kView3D);
    event->accept();
    setFocus(Qt::MouseFocusReason);
}

void CDomivoView::keyPressEvent(QKeyEvent* event)
{
    const int code = QtKeyMap::virtualKey(event->key());
    if (code >= 0)
        InputCollector::instance().onKeyDown(code, kView3D);
}

void CDomivoView::keyReleaseEvent(QKeyEvent* event)
{
    const int code = QtKeyMap::virtualKey(event->key());
    if (code >= 0 && !event->isAutoRepeat())
        InputCollector::instance().onKeyUp(code);
}

const QCursor& CDomivoView::dropCursor()
{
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
