#pragma once

// Running the program on an X display against the loopback collaboration
// server, for the tests that drive it as a user would: the server in a fresh
// accounts folder, the account dialogs answered, the program's own event loop
// with a watchdog, and screenshots.
#include "tools/collab_server/ServerProcess.h"

#include <QPoint>
#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CDomivoApp;
class CMainFrame;
class QDialog;
class QWidget;

namespace on_display {

// Where screenshots go: <build>/screenshots.
QString shotFolder();

// Processes events until `done` or `ms` have passed; returns done().
bool waitUntil(const std::function<bool()>& done, int ms);

// Whether a window manager runs on the display (CTest runs the `gl` tests
// under openbox on a display of their own: scripts/own-display).
bool windowManagerRunning();

// The whole screen as a person sees it, saved as <shots>/<name>.png after the
// screen has settled; the path, empty when it could not be taken.
QString shoot(const QString& name);

// The loopback server with a fresh accounts folder, stopped and removed at the end.
class LoopbackServer
{
public:
    LoopbackServer();
    ~LoopbackServer();
    bool start();

private:
    std::filesystem::path data_;
    collab_server::ServerProcess server_;
};

// Answers the account dialogs of a first start: the login dialog sends the
// user to registration (step 1), the registration form is filled and sent,
// the login dialog then logs in (step 3). `beforeSubmit` runs before each
// dialog is answered, with "login" or "register". Other dialogs are rejected.
int answerAccountDialog(QDialog& dialog, int step, const std::string& user,
                        const std::function<void(const char* which)>& beforeSubmit = {});

// Message boxes answered as a user who keeps nothing: No to a yes/no
// question, OK to the rest; each text is added to `messages`.
void recordMessages(std::vector<std::string>& messages);

// Hides the contact panel and its public chat, for tests that measure the
// views' pixels where those windows float.
void hideTalkWindows(CMainFrame& frame);

// Runs the program's event loop until the main frame has closed; `walk` gets
// the frame once its panels are made and the window manager has maximised it
// (without one, the frame is sized to the screen), and must close
// it. Returns the loop's exit code (2 when the watchdog of `ms` ended it).
int runUntilFrameCloses(CDomivoApp& app, const std::function<void(CMainFrame&)>& walk, int ms = 60000);

// The whole program as a new user meets it: the loopback server, the
// windows the program's start adds (library panel, bake dialog), the
// account dialogs answered for `user` (registration, then login), message
// boxes recorded in `messages`, then runUntilFrameCloses with `walk`; the
// frame closes when `walk` returns, also after a failed assertion. Returns
// the loop's exit code (-1 when the program could not start).
int runAsNewUser(const std::string& user, std::vector<std::string>& messages,
                 const std::function<void(CMainFrame&)>& walk);

// Clicks the item of the context menu as soon as it is open (a failure when
// no menu opens or it has no such item).
void pickFromMenuSoon(const QString& text);

// A person's mouse on one view: clicks, right clicks, a context-menu item
// chosen, a left drag in ten steps with the button held.
struct ViewUser
{
    QWidget* view;

    void move(QPoint p);
    void click(int x, int y);
    void rightClick(int x, int y);
    void menu(int x, int y, const QString& item);
    void drag(QPoint from, QPoint to);
};

} // namespace on_display
