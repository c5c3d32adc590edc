#pragma once

// Real pointer events through the X server (XTest) for the library screen
// tests, each followed by event processing. Include it after the Qt headers:
// it brings in Xlib, whose macros clash with them.
#include <QApplication>
#include <QPoint>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

inline Display* xDisplay()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

inline void pointerTo(QPoint p)
{
    XTestFakeMotionEvent(xDisplay(), -1, p.x(), p.y(), 0);
    XFlush(xDisplay());
    QTest::qWait(40);
}

inline void button(bool down)
{
    XTestFakeButtonEvent(xDisplay(), 1, down ? True : False, 0);
    XFlush(xDisplay());
    QTest::qWait(80);
}

// Press at `from`, move there in steps with the button held, release.
inline void dragWithPointer(QPoint from, QPoint to)
{
    pointerTo(from);
    button(true);
    for (int i = 1; i <= 12; ++i)
        pointerTo(from + (to - from) * i / 12);
    QTest::qWait(100);
    button(false);
    QTest::qWait(200);
}
