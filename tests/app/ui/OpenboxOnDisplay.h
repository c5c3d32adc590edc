#pragma once

// openbox on an X display for the screen tests that need a window manager
// (stacking, transient windows, maximised frames); stopped at the end.
// Include it after the Qt headers: it brings in Xlib, whose macros clash
// with them.
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class OpenboxOnDisplay
{
public:
    // On `display` (":N"), or on this process's display when empty.
    explicit OpenboxOnDisplay(const std::string& display = std::string())
    {
        external_ = managed(display); // the display's own (the test fixture's) serves
        if (external_ || ::access("/usr/bin/openbox", X_OK) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (!display.empty())
                ::setenv("DISPLAY", display.c_str(), 1);
            ::execl("/usr/bin/openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        QTest::qWait(1000);
    }
    ~OpenboxOnDisplay()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    OpenboxOnDisplay(const OpenboxOnDisplay&) = delete;
    OpenboxOnDisplay& operator=(const OpenboxOnDisplay&) = delete;
    bool running() const { return external_ || (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0); }

private:
    // Whether a window manager already answers the EWMH check on the root.
    static bool managed(const std::string& display)
    {
        Display* d = XOpenDisplay(display.empty() ? nullptr : display.c_str());
        if (!d)
            return false;
        const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, rest = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                              &n, &rest, &data) == Success &&
                           n == 1;
        if (data)
            XFree(data);
        XCloseDisplay(d);
        return found;
    }

    pid_t pid_ = -1;
    bool external_ = false;
};

// The windows the window manager manages on `display`, bottom to top.
inline std::vector<Window> managedStacking(Display* display)
{
    std::vector<Window> out;
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, rest = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 4096, False, XA_WINDOW, &type, &format, &n,
                           &rest, &data) == Success &&
        data && format == 32) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        out.assign(windows, windows + n);
    }
    if (data)
        XFree(data);
    return out;
}

// Whether `upper` is stacked above `lower` (both managed).
inline bool stackedAbove(Display* display, Window upper, Window lower)
{
    const std::vector<Window> order = managedStacking(display);
    const auto u = std::find(order.begin(), order.end(), upper);
    const auto l = std::find(order.begin(), order.end(), lower);
    return u != order.end() && l != order.end() && u > l;
}
