#pragma once

#include "app/ui/NativeView3D.h"
#include "scene3d/IViewWindow.h"

#include <functional>
#include <map>

class I3DScene;
class QCursor;

// The 3D view: the window the graphics world renders into and from which
// the 3D input comes. Its first paint starts the 3D side; every paint renders
// a frame (not between the steps of a roam walk) and processes the bus.
class CDomivoView : public NativeView3D, public IViewWindow
{
public:
    // Commands of the view (menus come with the 3D interaction).
    enum Command {
        ID_MODEL_DISPLAY_ON = 32813, ID_MODEL_DISPLAY_OFF = 32814, ID_MODEL_LIGHT = 32826,
        ID_ACCEPTED_1 = 32897, ID_ACCEPTED_2 = 32898
    };

    explicit CDomivoView(QWidget* parent);
    ~CDomivoView() override;

    // Whether the 3D side has been started in this process.
    static bool graphicsStarted();

    // A command; false when the view has no handler for it. The bus runs its
    // deferred calls first.
    bool OnCommand(int id);
    // Later issues add their commands here.
    void setCommandHandler(int id, std::function<void()> handler);

    // IViewWindow
    unsigned long nativeHandle() const override;
    int width() const override { return QWidget::width(); }
    int height() const override { return QWidget::height(); }
    QObject* wakeObject() override { return this; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    I3DScene* scene() const;
    void paint3D();
    void resize3D(int w, int h);
    // The drop cursor while a drop is carried out, else the arrow.
    void updateCursor();
    static const QCursor& dropCursor();

    std::map<int, std::function<void()>> commands_;
};
