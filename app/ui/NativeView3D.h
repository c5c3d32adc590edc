#pragma once

#include "app/ui/BaseView.h"

#include <functional>

// The 3D view's place: a widget that gets its own native window when the 3D
// side attaches the engine, which takes that window as the parent of its
// render window. Until then it paints a plain dark area.
class NativeView3D : public BaseView
{
public:
    explicit NativeView3D(QWidget* parent);

    // From now on the engine paints: no paint engine, no background, paints
    // go to `onPaint`, resizes to `onResize`.
    void attachEngine(std::function<void()> onPaint, std::function<void(int, int)> onResize);
    bool engineAttached() const { return static_cast<bool>(onPaint_); }

    // GL contents cannot be grabbed from the widget: the picture is taken from
    // the screen.
    bool saveViewImage(std::string& path) override;

    QPaintEngine* paintEngine() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> onPaint_;
    std::function<void(int, int)> onResize_;
};
