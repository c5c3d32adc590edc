// Two users against the loopback server, each display with a window
// manager: "lin" is the program in this test process; "bo" is a nestiva
// process with its own HOME, XDG_RUNTIME_DIR and working folder on an X
// display of its own (a second Xvfb), driven only through XTest there. Each
// contact panel lists the other; public lines go both ways; bo's private line
// waits behind "new message", then opens its window; both prepare shared
// editing with one password (32861) and open the fixture scene
// sample_room.xml as a drop does; the table dragged here moves on bo's
// screen, bo's turn of it with R held shows here, a chair deleted here goes
// from bo's screen; lin uploads a model of about 60 MB and drops it into the
// scene, and bo's program, lacking it, fetches it whole and places it (the
// time from the drop to the model on bo's screen is printed); the contact
// panels stay in front of their frames; then the server stops (cleanly, or
// killed) and both programs say so once, keep the scene, list nobody, answer
// network commands with the offline text and save the scene they kept.
// Apart from that: a rejoin after a save ends with both scenes equal; and in
// a shared scene with a house, a picture bo drops onto a floor shows on lin's
// screen with no input there.
// Screenshots of both displays go to <build>/screenshots/collab_*.
#include <gtest/gtest.h>

#include "BigModelInLibrary.h"
#include "ProgramOnDisplay.h"

#include "app/ui/CChildFrame.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CDomivoView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CMuneDlg.h"
#include "app/ui/CollabSetup.h"
#include "app/ui/LibraryPanelSetup.h"
#include "app/ui/TransferCommands.h"
#include "app/WorkingFolder.h"
#include "collab/ui/CInputTempUserName.h"
#include "collab/TransferRowTable.h"
#include "collab/ui/CTalkDlg.h"
#include "collab/ui/CTranslateProgress.h"
#include "house3d/CHouse.h"
#include "house3d/CRoom.h"
#include "house3d/HousePartTable.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/CChooseObject.h"
#include "platform/win_gui/DialogRunner.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/RelationTreeNode.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ui/CStorageDlg.h"
#include "input/IInputMsg.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/tessel/SerializeScene.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestServerAddress.h"
#include "tests/support/WorkingFolderCopy.h"
#include "tools/collab_server/ServerProcess.h"

#include <OgreCamera.h>

#include <QApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include "OpenboxOnDisplay.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using on_display::shoot;
using on_display::waitUntil;
namespace fs = std::filesystem;

extern char** environ;

namespace {

// Where a point of the scene lands in the 3D view, in pixels.
QPoint toView(I3DScene& scene, const yake::math::Vector3& p)
{
    Ogre::Camera* camera = scene.getCamera()->getEngineCamera();
    const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * Ogre::Vector3(p.x, p.y, p.z));
    return QPoint(int(std::lround((clip.x + 1) / 2 * float(scene.getWorld()->getWidth()))),
                  int(std::lround((1 - clip.y) / 2 * float(scene.getWorld()->getHeight()))));
}

// A point of a table's top in the view (72 above `at`, where the table
// stands) that no chair hides; (-1, -1) when there is none.
QPoint freePointOfTable(I3DScene& scene, int table, const yake::math::Vector3& at)
{
    for (int dz = 0; dz <= 60; dz += 10)
        for (int dx = -60; dx <= 60; dx += 10) {
            const QPoint p = toView(scene, at + yake::math::Vector3(float(dx), 72, float(dz)));
            if (scene.pickModel(p.x(), p.y()) == table)
                return p;
        }
    return QPoint(-1, -1);
}

const char* const kPassword = "pw25";
constexpr int kBuildHouse = 32772, kNewScene = 32899; // 生成房间, 新建场景

// A process started with its own environment; killed at the end.
class Child
{
public:
    bool start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& log, int extraFd = -1)
    {
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('='))))
                envStrings.push_back(entry);
        }
        for (const auto& kv : env)
            envStrings.push_back(kv.first + "=" + kv.second);
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> a, e;
            for (const auto& s : argv)
                a.push_back(const_cast<char*>(s.c_str()));
            a.push_back(nullptr);
            for (const auto& s : envStrings)
                e.push_back(const_cast<char*>(s.c_str()));
            e.push_back(nullptr);
            if (!log.empty()) {
                FILE* out = std::fopen(log.c_str(), "w");
                if (out) {
                    ::dup2(fileno(out), 1);
                    ::dup2(fileno(out), 2);
                }
            }
            if (extraFd >= 0)
                ::dup2(extraFd, 9);
            ::execve(a[0], a.data(), e.data());
            ::_exit(127);
        }
        return pid_ > 0;
    }
    ~Child() { stop(); }
    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            QTest::qWait(100);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

// bo's X display: a second Xvfb, and XTest on it.
class OtherDisplay
{
public:
    bool start()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const bool started = server_.start({"/usr/bin/Xvfb", "-displayfd", "9", "-screen", "0", "1280x1024x24",
                                            "-nolisten", "tcp"},
                                           {}, "", fds[1]);
        ::close(fds[1]);
        if (!started)
            return false;
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return false;
        name_ = ":" + number;
        for (int i = 0; i < 50 && !display_; ++i) {
            display_ = XOpenDisplay(name_.c_str());
            if (!display_)
                QTest::qWait(100);
        }
        return display_ != nullptr;
    }
    ~OtherDisplay()
    {
        if (display_)
            XCloseDisplay(display_);
        server_.stop();
    }
    // XTest on a display that runs already (this process's own).
    bool open(const std::string& name)
    {
        name_ = name;
        display_ = XOpenDisplay(name.c_str());
        return display_ != nullptr;
    }
    const std::string& name() const { return name_; }
    Display* display() const { return display_; }

    void pointerTo(QPoint p)
    {
        XTestFakeMotionEvent(display_, -1, p.x(), p.y(), 0);
        XFlush(display_);
        QTest::qWait(40);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(display_, 1, down ? True : False, 0);
        XFlush(display_);
        QTest::qWait(60);
    }
    void click(QPoint p)
    {
        pointerTo(p);
        button(true);
        button(false);
        QTest::qWait(200);
    }
    void doubleClick(QPoint p)
    {
        pointerTo(p);
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(display_, 1, True, 0);
            XTestFakeButtonEvent(display_, 1, False, 0);
        }
        XFlush(display_);
        QTest::qWait(400);
    }
    void drag(QPoint from, QPoint to)
    {
        pointerTo(from);
        button(true);
        for (int i = 1; i <= 12; ++i)
            pointerTo(from + (to - from) * i / 12);
        QTest::qWait(150);
        button(false);
        QTest::qWait(300);
    }
    void keyHeld(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down ? True : False, 0);
        XFlush(display_);
        QTest::qWait(60);
    }
    void move(Window w, QPoint to)
    {
        XMoveWindow(display_, w, to.x(), to.y());
        XFlush(display_);
        QTest::qWait(500);
    }
    // Asks the window manager to maximise `w`, as the title bar's button does.
    void maximise(Window w)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1; // add
        e.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        e.xclient.data.l[2] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        e.xclient.data.l[3] = 1; // from an application
        XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(display_);
        QTest::qWait(500);
    }
    void key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(display_, sym);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        XFlush(display_);
        QTest::qWait(30);
    }
    // Lower-case letters, digits and spaces.
    void type(const std::string& text)
    {
        for (char ch : text)
            key(static_cast<KeySym>(static_cast<unsigned char>(ch)));
    }

    struct Top
    {
        Window window;
        QRect rect;
    };
    // The mapped top-level windows, bottom to top: the program's own windows
    // (not the window manager's frames around them) where one manages them.
    std::vector<Top> windows()
    {
        std::vector<Top> out;
        const std::vector<Window> managed = managedStacking(display_);
        if (!managed.empty()) {
            for (Window w : managed) {
                XWindowAttributes a;
                int x = 0, y = 0;
                Window child = 0;
                if (XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable && a.width > 1 &&
                    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
                    out.push_back({w, QRect(x, y, a.width, a.height)});
            }
            return out;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n))
            return out;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable && a.width > 1)
                out.push_back({children[i], QRect(a.x, a.y, a.width, a.height)});
        }
        if (children)
            XFree(children);
        return out;
    }
    // The top-most mapped window of that size.
    bool find(QSize size, Top& found, int ms = 20000)
    {
        return waitUntil(
            [&] {
                for (const Top& t : windows())
                    if (t.rect.size() == size)
                        found = t;
                return found.window != 0;
            },
            ms);
    }
    bool largest(Top& found)
    {
        for (const Top& t : windows())
            if (!found.window || t.rect.width() * t.rect.height() > found.rect.width() * found.rect.height())
                found = t;
        return found.window != 0;
    }
    QImage grab()
    {
        const int w = DisplayWidth(display_, DefaultScreen(display_));
        const int h = DisplayHeight(display_, DefaultScreen(display_));
        XImage* x = XGetImage(display_, DefaultRootWindow(display_), 0, 0, w, h, AllPlanes, ZPixmap);
        if (!x)
            return QImage();
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int col = 0; col < w; ++col)
                image.setPixel(col, y, 0xff000000u | static_cast<unsigned>(XGetPixel(x, col, y)));
        XDestroyImage(x);
        return image;
    }
    // How many of every fourth pixel of `area` differ from `before` now.
    int changedIn(const QRect& area, const QImage& before)
    {
        const QImage now = grab();
        int changed = 0;
        for (int y = area.top(); y < area.bottom(); y += 2)
            for (int x = area.left(); x < area.right(); x += 2)
                changed += now.pixel(x, y) != before.pixel(x, y);
        return changed;
    }
    // Waits (10 s at most) until more than `least` of every fourth pixel of
    // `area` differ from `before`; `changed` tells how many did.
    bool changesIn(const QRect& area, const QImage& before, int least, int& changed)
    {
        return waitUntil(
            [&] {
                QTest::qWait(300);
                changed = changedIn(area, before);
                return changed > least;
            },
            10000);
    }
    QString shoot(const QString& name)
    {
        QTest::qWait(400);
        const int w = DisplayWidth(display_, DefaultScreen(display_));
        const int h = DisplayHeight(display_, DefaultScreen(display_));
        XImage* x = XGetImage(display_, DefaultRootWindow(display_), 0, 0, w, h, AllPlanes, ZPixmap);
        if (!x)
            return QString();
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int col = 0; col < w; ++col)
                image.setPixel(col, y, 0xff000000u | static_cast<unsigned>(XGetPixel(x, col, y)));
        XDestroyImage(x);
        const QString path = on_display::shotFolder() + "/" + name + ".png";
        if (!image.save(path))
            return QString();
        std::printf("screenshot: %s\n", qPrintable(path));
        return path;
    }

private:
    Child server_;
    Display* display_ = nullptr;
    std::string name_;
};

// The fixture scene and its resources in a working folder's library.
void addSampleScene(const fs::path& work)
{
    for (const char* folder : {"mesh", "res", "texture", "lightmap", "pic", "plan", "scene", "resourcexml", "library"})
        fs::copy(std::string(NESTIVA_TEST_DATA "/scene3d/") + folder, work / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The library panel lists the scene under 样板间 and a picture under 地板.
    std::ofstream(work / "library" / "relation.txt", std::ios::trunc)
        << "<0(11001 样板间)<1(11001 sample_room.xml)>><0(7 地板)<1(7 wall.png)>><0(24999 其它)>";
}

void dropFromLibrary(ISceneMag& scenes, QWidget* view, const std::string& name)
{
    scenes.dropResourceName = name;
    scenes.dropState = ISceneMag::DROP_PENDING;
    const QPoint p(view->width() / 2, view->height() / 2);
    QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

QStringList contactNames(const CTalkDlg& panel)
{
    QStringList out;
    for (int i = 0; i < panel.contactList()->count(); ++i)
        out << panel.contactList()->item(i)->text();
    return out;
}

QPoint centreOf(QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

// The files of a library resource, as paths under a working folder.
std::vector<fs::path> resourceFiles(const std::string& name)
{
    std::vector<fs::path> out;
    for (const auto& e : ResourceMag::Instance()->getResourceFileList(name))
        out.push_back(fs::path(LibraryFolders::folder(e.folderId)) / e.name);
    return out;
}

collab::TransferRowTable::TransferRow transferRow(const std::string& name)
{
    collab::TransferRowTable::TransferRow r;
    CTranslateProgress::getInstance()->table().row(name, r);
    return r;
}

// How many lines of bo's log hold `text`.
int linesWith(const fs::path& log, const std::string& text)
{
    std::ifstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find(text) != std::string::npos;
    return n;
}

// Both users' surroundings: the loopback server; openbox on lin's display
// and on bo's own; bo's HOME, runtime and working folder with his account;
// the sample scene in both libraries; lin's dialogs answered (his account,
// the shared editing password); the messages he is shown recorded.
struct TwoUsers
{
    TempFolder accounts;
    collab_server::ServerProcess server;
    std::optional<OpenboxOnDisplay> linManager;
    OtherDisplay linScreen;
    TempFolder boRoot;
    fs::path bo;
    OtherDisplay other;
    std::optional<OpenboxOnDisplay> boManager;
    std::vector<std::string> messages;
    int step = 0;
    Child nestiva; // bo's program; stopped before the rest goes
};

void prepareTwoUsers(TwoUsers& u)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    ASSERT_EQ(::access("/usr/bin/Xvfb", X_OK), 0) << "needs Xvfb for the second user's display";
    ASSERT_EQ(::access("/usr/bin/openbox", X_OK), 0) << "needs openbox on both displays";
    ASSERT_TRUE(u.server.start(std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server",
                               {"--address", kTestServerIp, "--data", u.accounts.path()}, 10000, true));
    u.linManager.emplace();
    ASSERT_TRUE(u.linManager->running());
    ASSERT_TRUE(u.linScreen.open(std::getenv("DISPLAY")));

    u.bo = u.boRoot.path();
    const fs::path& bo = u.bo;
    for (const char* sub : {"home/.config", "home/.cache", "home/.local/share", "runtime", "work"})
        fs::create_directories(bo / sub);
    fs::permissions(bo / "runtime", fs::perms::owner_all);
    ASSERT_TRUE(WorkingFolder::seed((bo / "work").string(), NESTIVA_MEDIA_DIR));
    std::ofstream((bo / "work" / "netConnect.cfg").string(), std::ios::trunc)
        << "[Setting]\nIpPort=" << kTestServerIp << "\n";
    addSampleScene(bo / "work");
    const std::string registerBo = std::string("'") + NESTIVA_BINARY_DIR + "/bin/collab_transfer' --register '" +
                                   (bo / "work").string() + "' bo secret list >/dev/null 2>&1";
    ASSERT_EQ(std::system(registerBo.c_str()), 0);
    ASSERT_TRUE(u.other.start());
    u.boManager.emplace(u.other.name());
    ASSERT_TRUE(u.boManager->running());

    on_display::recordMessages(u.messages);
    setDialogRunner([&u](QDialog& dialog) {
        if (auto* password = dynamic_cast<CInputTempUserName*>(&dialog)) {
            password->edit()->setText(kPassword);
            password->OnOK();
            return password->result();
        }
        return on_display::answerAccountDialog(dialog, ++u.step, "lin");
    });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    addSampleScene(CDomivoApp::startFolder());
}

// bo's program starts on his display with his own HOME, runtime and working
// folder, its log in `log` there; he logs in with the keyboard.
void startBo(Child& nestiva, OtherDisplay& other, const fs::path& bo, const std::string& log)
{
    const std::string work = (bo / "work").string();
    ASSERT_TRUE(nestiva.start({std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva"},
                              {{"DISPLAY", other.name()},
                               {"HOME", (bo / "home").string()},
                               {"XDG_RUNTIME_DIR", (bo / "runtime").string()},
                               {"XDG_CONFIG_HOME", (bo / "home/.config").string()},
                               {"XDG_CACHE_HOME", (bo / "home/.cache").string()},
                               {"XDG_DATA_HOME", (bo / "home/.local/share").string()},
                               {"NESTIVA_WORK_DIR", work},
                               {"NESTIVA_MEDIA_DIR", NESTIVA_MEDIA_DIR},
                               {"QT_QPA_PLATFORM", "xcb"},
                               {"QTWEBENGINE_DISABLE_SANDBOX", "1"}},
                              (bo / log).string()));
    OtherDisplay::Top login{};
    ASSERT_TRUE(other.find(QSize(312, 200), login)) << "bo's login dialog";
    other.pointerTo(login.rect.center());
    QTest::qWait(500);
    other.type("bo");
    other.key(XK_Tab);
    other.type("secret");
    other.key(XK_Return);
}

// The 协同 menu of a frame's menu bar.
QAction* collabMenuOf(QMenuBar* bar)
{
    QAction* menu = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == "协同")
            menu = a;
    return menu;
}

// lin prepares shared editing (his dialog runner gives the password), then
// opens the sample scene as a drop from his library does, and it is shared.
void linSharesTheSampleScene(CMainFrame& frame, ISceneMag& scenes, QWidget* view)
{
    frame.OnCommand(32861);
    ASSERT_TRUE(scenes.collaborating);
    dropFromLibrary(scenes, view, "sample_room.xml");
    ASSERT_TRUE(waitUntil([&] { return scenes.sceneOpen && scenes.joined; }, 10000));
}

// bo prepares shared editing: 协同 → its first entry on his screen (his
// menu bar where lin's is), the password typed into the dialog that opens.
void boPreparesSharing(OtherDisplay& other, QMenuBar* bar, QAction* collabMenu)
{
    std::set<Window> known;
    for (const auto& t : other.windows())
        known.insert(t.window);
    other.click(bar->mapToGlobal(bar->actionGeometry(collabMenu).center()));
    other.key(XK_Down);
    other.key(XK_Return);
    QTest::qWait(1000); // the menu closes
    // The password dialog: the new window.
    OtherDisplay::Top password{};
    ASSERT_TRUE(waitUntil(
        [&] {
            QTest::qWait(200);
            for (const auto& t : other.windows())
                if (!known.count(t.window) && t.rect.height() > 60)
                    password = t;
            return password.window != 0;
        },
        10000))
        << "bo's password dialog";
    other.pointerTo(password.rect.center());
    QTest::qWait(300);
    other.type(kPassword);
    other.key(XK_Return);
    QTest::qWait(500);
}

// bo saves his scene with Ctrl+S on his frame (a click at the end of his
// menu bar first gives it the keyboard).
void boSaves(OtherDisplay& other, QPoint menuEnd, const fs::path& boScene)
{
    const auto before = fs::last_write_time(boScene);
    other.click(menuEnd);
    other.keyHeld(XK_Control_L, true);
    other.key(XK_s);
    other.keyHeld(XK_Control_L, false);
    ASSERT_TRUE(waitUntil([&] { return fs::last_write_time(boScene) != before; }, 15000)) << "bo's scene saved";
    QTest::qWait(1000); // written whole
}

// bo's program starts, he logs in with the keyboard, and the window manager
// maximises his frame where lin's (maximised) frame is; `boFrame` is his.
void startBoWhereLinIs(Child& nestiva, OtherDisplay& other, const fs::path& bo, const std::string& log,
                       CMainFrame& frame, OtherDisplay::Top& boFrame)
{
    auto* talk = dynamic_cast<CTalkDlg*>(frame.talkPanel());
    QWidget* library = frame.libraryPanel();
    ASSERT_TRUE(talk && library);
    ASSERT_NO_FATAL_FAILURE(startBo(nestiva, other, bo, log));
    const std::set<std::pair<int, int>> panelSizes = {{talk->width(), talk->height()},
                                                      {library->width(), library->height()},
                                                      {talk->publicChat()->width(), talk->publicChat()->height()}};
    const int toolBarHeight = frame.toolBar()->height();
    boFrame = {};
    ASSERT_TRUE(waitUntil(
        [&] {
            QTest::qWait(300);
            for (const auto& t : other.windows())
                if (!panelSizes.count({t.rect.width(), t.rect.height()}) && t.rect.height() != toolBarHeight &&
                    t.rect.width() > 400)
                    boFrame = t;
            return boFrame.window != 0 && other.windows().size() >= 4;
        },
        20000))
        << "bo's frame";
    QTest::qWait(1000);
    other.maximise(boFrame.window);
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& t : other.windows())
                if (t.window == boFrame.window)
                    boFrame = t;
            return boFrame.rect == QRect(frame.mapToGlobal(QPoint(0, 0)), frame.size());
        },
        10000))
        << "bo's frame where lin's is";
    QTest::qWait(1000);
}

// bo drags the library entry `name` from his panel (it lists what lin's
// does, in the same place) to `to` on his screen, until `done` (15 s per
// try, three tries). A press that lands beside the entries drags the panel
// itself: then the panel goes back first.
bool boDragsFromHisPanel(OtherDisplay& other, CStorageDlg& library, const std::string& name, QPoint to,
                         const std::function<bool()>& done)
{
    CChooseObject* list = library.list();
    int row = -1;
    for (int r = 0; r < list->count() && row < 0; ++r)
        if (auto* node = reinterpret_cast<RelationTreeNode*>(list->item(r)->data(Qt::UserRole).value<quintptr>()))
            if (node->node().name == name)
                row = r;
    EXPECT_GE(row, 0) << name << " in the library panel";
    if (row < 0)
        return false;
    const QPoint entryInPanel = list->viewport()->mapTo(&library, list->visualItemRect(list->item(row)).center());
    OtherDisplay::Top boLibrary{};
    EXPECT_TRUE(other.find(library.size(), boLibrary)) << "bo's library panel";
    if (!boLibrary.window)
        return false;
    const QPoint libraryAt = boLibrary.rect.topLeft();
    bool finished = false;
    for (int attempt = 0; attempt < 3 && !finished; ++attempt) {
        other.drag(libraryAt + entryInPanel, to);
        finished = waitUntil(done, 15000);
        OtherDisplay::Top now{};
        if (!finished && other.find(library.size(), now) && now.rect.topLeft() != libraryAt)
            other.move(now.window, libraryAt); // the press dragged the panel itself
    }
    return finished;
}

// bo prepares shared editing with the password and drags the sample scene
// from his library panel onto his 3D view; his log tells when the shared
// state has arrived.
void boJoinsTheSampleScene(OtherDisplay& other, CMainFrame& frame, QWidget* view, const fs::path& boLog)
{
    auto* library = dynamic_cast<CStorageDlg*>(frame.libraryPanel());
    ASSERT_NE(library, nullptr);
    QMenuBar* bar = frame.menuBar();
    QAction* collabMenu = collabMenuOf(bar);
    ASSERT_NE(collabMenu, nullptr);
    ASSERT_NO_FATAL_FAILURE(boPreparesSharing(other, bar, collabMenu));
    const int joinedBefore = linesWith(boLog, "SceneData msg");
    ASSERT_TRUE(boDragsFromHisPanel(other, *library, "sample_room.xml", centreOf(view),
                                    [&] { return linesWith(boLog, "SceneData msg") > joinedBefore; }))
        << "bo joined the shared scene";
    QTest::qWait(1500); // his first frames of it drawn
}

// What lin's steps are given: his frame, its contact and library panels,
// the scenes and the 3D view, all there, the graphics started.
using LinsSteps = std::function<void(CMainFrame& frame, CTalkDlg* talk, CStorageDlg* library, ISceneMag* scenes,
                                     CDomivoView* view, I3DScene& scene)>;

// lin's program runs in this process until its frame closes (5 minutes at
// the most): it starts, his frame is maximised when `maximise` says so, and
// `steps` run. A failed assertion ends them and bo's display is shot as
// `failedShot`; either way bo's program stops and lin's frame closes. Then
// lin's dialog answers, transfer choice and message boxes are let go.
void runLin(TwoUsers& u, bool maximise, const QString& failedShot, const LinsSteps& steps)
{
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        installLibraryPanel(app);
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        bool walked = false;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            [&] {
                auto* talk = dynamic_cast<CTalkDlg*>(frame.talkPanel());
                auto* library = dynamic_cast<CStorageDlg*>(frame.libraryPanel());
                ISceneMag* scenes = ISceneMag::getInstance();
                ASSERT_NE(talk, nullptr);
                ASSERT_NE(library, nullptr);
                ASSERT_NE(scenes, nullptr);
                auto* view = dynamic_cast<CDomivoView*>(frame.childFrame(CMainFrame::View3DChild)->view());
                ASSERT_NE(view, nullptr);
                I3DScene& scene = scenes->get3DScene();
                ASSERT_TRUE(waitUntil([&] { return scene.graphicsStarted(); }, 10000));
                if (maximise) {
                    u.linScreen.maximise(static_cast<Window>(frame.winId()));
                    ASSERT_TRUE(waitUntil([&] { return frame.isMaximized(); }, 10000));
                }
                steps(frame, talk, library, scenes, view, scene);
            }();
            // Nothing fatal came before lin's program started: a fatal failure now ended the steps.
            walked = !::testing::Test::HasFatalFailure();
            if (!walked)
                u.other.shoot(failedShot);
            u.nestiva.stop();
            frame.close();
        }, 300000);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(walked);
        app.ExitInstance();
    }
    u.nestiva.stop();
    setDialogRunner({});
    setTransferChooser({});
    win::setMessageBoxFunction({});
}

// The whole session; the server goes at the end, killed or stopped.
void twoUsersThenTheServerGoes(bool killed)
{
    const std::string tag = killed ? "killed" : "stopped";
    TwoUsers users;
    ASSERT_NO_FATAL_FAILURE(prepareTwoUsers(users));
    collab_server::ServerProcess& server = users.server;
    OtherDisplay& linScreen = users.linScreen;
    OtherDisplay& other = users.other;
    const fs::path& bo = users.bo;
    const std::vector<std::string>& messages = users.messages;
    // lin's library holds a model of about 60 MB that bo's lacks.
    TempFolder scratch;
    const std::string bigModel = addBigModel(CDomivoApp::startFolder(), scratch.path(), 60);
    ASSERT_FALSE(bigModel.empty()) << "the big model in lin's library";
    Child& nestiva = users.nestiva;
    runLin(users, false, "collab_failed_bo", [&](CMainFrame& frame, CTalkDlg* talk, CStorageDlg* library,
                                                 ISceneMag* scenes, CDomivoView* view, I3DScene& scene) {
        EXPECT_TRUE(talk->isVisible());

        // 1. bo starts on his display and logs in with the keyboard.
        ASSERT_NO_FATAL_FAILURE(startBo(nestiva, other, bo, "nestiva.log"));

        // 2. Each contact panel lists the other.
        ASSERT_TRUE(waitUntil([&] { return contactNames(*talk).contains("bo"); }, 20000));
        EXPECT_EQ(contactNames(*talk), QStringList{"bo"});
        OtherDisplay::Top boFrame{};
        // bo's frame: his window that is none of the panels and not the
        // tool bar, as tall as ours (without a window manager it keeps the
        // size it was made with).
        const std::set<std::pair<int, int>> panelSizes = {
            {talk->width(), talk->height()},
            {library->width(), library->height()},
            {talk->publicChat()->width(), talk->publicChat()->height()}};
        const int toolBarHeight = frame.toolBar()->height();
        const bool frameShown = waitUntil(
            [&] {
                QTest::qWait(300);
                for (const auto& t : other.windows())
                    if (!panelSizes.count({t.rect.width(), t.rect.height()}) && t.rect.height() != toolBarHeight)
                        boFrame = t;
                return boFrame.window != 0 && other.windows().size() >= 4;
            },
            20000);
        for (const auto& t : other.windows())
            std::printf("bo's window %lx: %d,%d %dx%d\n", t.window, t.rect.x(), t.rect.y(), t.rect.width(),
                        t.rect.height());
        ASSERT_TRUE(frameShown);
        QTest::qWait(1500);
        // bo's frame where ours is: both maximised by the window manager on
        // screens of one size.
        linScreen.maximise(static_cast<Window>(frame.winId()));
        other.maximise(boFrame.window);
        const bool sameFrames = waitUntil(
            [&] {
                for (const auto& t : other.windows())
                    if (t.window == boFrame.window)
                        boFrame = t;
                return frame.isMaximized() && boFrame.rect == QRect(frame.mapToGlobal(QPoint(0, 0)), frame.size());
            },
            10000);
        ASSERT_TRUE(sameFrames) << "bo's frame " << boFrame.rect.x() << "," << boFrame.rect.y() << " "
                                << boFrame.rect.width() << "x" << boFrame.rect.height() << ", ours "
                                << frame.mapToGlobal(QPoint(0, 0)).x() << "," << frame.mapToGlobal(QPoint(0, 0)).y()
                                << " " << frame.width() << "x" << frame.height();
        QTest::qWait(1000);
        OtherDisplay::Top boTalk{};
        ASSERT_TRUE(other.find(talk->size(), boTalk)) << "bo's contact panel";
        shoot("collab_1_lin_lists_bo");
        other.shoot("collab_1_bo_lists_lin");

        // 3. Public lines: lin's reaches bo; bo's reaches lin. bo's public
        // chat stands where lin's does (screens of one size, one window
        // manager), in the screen: bo clicks into it there and types. Keys
        // typed before his window manager has moved the focus to the chat
        // go nowhere on a busy machine: click and type again then.
        CShareTalkDlg* publicChat = talk->publicChat();
        OtherDisplay::Top boChat{};
        ASSERT_TRUE(other.find(publicChat->size(), boChat)) << "bo's public chat";
        EXPECT_EQ(boChat.rect, QRect(publicChat->mapToGlobal(QPoint(0, 0)), publicChat->size()))
            << "bo's public chat at " << boChat.rect.x() << "," << boChat.rect.y();
        EXPECT_FALSE(publicChat->hider().hidden());
        publicChat->edit()->setText("大家好, lin here");
        publicChat->findChild<QPushButton*>("1003")->click();
        EXPECT_EQ(publicChat->list()->lines().back(), "你说：大家好, lin here");
        bool heard = false;
        for (int attempt = 0; attempt < 3 && !heard; ++attempt) {
            other.click(centreOf(publicChat->edit()));
            QTest::qWait(300 * (attempt + 1));
            other.type("hello lin");
            other.key(XK_Return);
            heard = waitUntil([&] { return publicChat->list()->lines().contains("hello lin"); }, 10000);
        }
        ASSERT_TRUE(heard);

        // 4. bo's private line waits behind "new message", then opens.
        const QRect item = talk->contactList()->visualItemRect(talk->contactList()->item(0));
        const QPoint itemInPanel = talk->contactList()->viewport()->mapTo(talk, item.center());
        other.doubleClick(boTalk.rect.topLeft() + itemInPanel);
        OtherDisplay::Top boPrivate{};
        ASSERT_TRUE(other.find(QSize(320, 240), boPrivate)) << "bo's private window";
        // Where the input sits in a private window (the same class here).
        QPoint editInWindow;
        {
            CP2PTalkDlg probe(nullptr, {}, 0, 0);
            probe.layout()->activate();
            editInWindow = probe.edit()->geometry().center();
        }
        other.click(boPrivate.rect.topLeft() + editInWindow);
        other.type("psst lin");
        other.key(XK_Return);
        ASSERT_TRUE(waitUntil([&] { return talk->waitingButton()->text() == "new message"; }, 10000));
        const std::int32_t boId = talk->contacts().contacts().front().first;
        EXPECT_EQ(talk->privateChat(boId), nullptr);
        shoot("collab_2_new_message");
        talk->waitingButton()->click();
        CP2PTalkDlg* chat = talk->privateChat(boId);
        ASSERT_NE(chat, nullptr);
        EXPECT_TRUE(chat->isVisible());
        EXPECT_EQ(chat->windowTitle(), "与bo聊天中");
        EXPECT_EQ(chat->list()->lines(), QStringList{"psst lin"});
        EXPECT_EQ(talk->waitingButton()->text(), "");
        chat->edit()->setText("hi bo");
        chat->findChild<QPushButton*>("1000")->click();
        shoot("collab_3_private_window");
        other.shoot("collab_3_bo_talks");
        // bo moves his private window down to the bottom-left corner: his
        // window manager places it where it finds room, over his library
        // panel too.
        other.move(boPrivate.window, QPoint(150, 760));

        // 5. Both prepare shared editing with one password, then open the sample scene.
        ASSERT_NO_FATAL_FAILURE(linSharesTheSampleScene(frame, *scenes, view));
        EXPECT_EQ(scenes->collaborationPassword, kPassword);
        ASSERT_TRUE(scene.net().isActive());
        int table = -1;
        std::string tableName;
        for (const auto& named : scene.net().modelNames()) {
            std::printf("model %s: %d\n", named.first.c_str(), named.second);
            if (named.first.rfind("table", 0) == 0) {
                table = named.second;
                tableName = named.first;
            }
        }
        ASSERT_GE(table, 0) << "the sample scene's table";
        int tableNet = 0;
        ASSERT_TRUE(waitUntil([&] { return scene.net().netIdOf(table, tableNet); }, 10000))
            << "the server's net ids for the uploaded scene";

        QMenuBar* bar = frame.menuBar();
        QAction* collabMenu = collabMenuOf(bar);
        ASSERT_NE(collabMenu, nullptr);
        ASSERT_NO_FATAL_FAILURE(boPreparesSharing(other, bar, collabMenu));
        // The scene dragged from bo's library panel onto his 3D view. His
        // panel lists what lin's does but the big model: the scene's row
        // there is its row here among the others.
        CChooseObject* list = library->list();
        int row = -1;
        for (int r = 0, others = 0; r < list->count() && row < 0; ++r)
            if (auto* node = reinterpret_cast<RelationTreeNode*>(list->item(r)->data(Qt::UserRole).value<quintptr>())) {
                if (node->node().name == "sample_room.xml")
                    row = others;
                others += node->node().name != bigModel;
            }
        ASSERT_GE(row, 0) << "the sample scene in the library panel";
        // A press that comes before his panel shows its entries (a busy
        // machine) lands beside them and drags the panel itself: then the
        // panel goes back and the scene is dragged again.
        const QPoint sceneInPanel = list->viewport()->mapTo(library, list->visualItemRect(list->item(row)).center());
        OtherDisplay::Top boLibrary{};
        ASSERT_TRUE(other.find(library->size(), boLibrary)) << "bo's library panel";
        const QPoint libraryAt = boLibrary.rect.topLeft();
        bool sceneDragged = false;
        for (int attempt = 0; attempt < 3 && !sceneDragged; ++attempt) {
            QTest::qWait(1500 * attempt);
            Window topmost = 0;
            for (const auto& t : other.windows())
                if (t.rect.contains(libraryAt + sceneInPanel))
                    topmost = t.window;
            ASSERT_EQ(topmost, boLibrary.window) << "bo's library panel uncovered where the scene is";
            other.drag(libraryAt + sceneInPanel, centreOf(view));
            OtherDisplay::Top now{};
            ASSERT_TRUE(other.find(library->size(), now)) << "bo's library panel";
            sceneDragged = now.rect.topLeft() == libraryAt;
            if (!sceneDragged)
                other.move(now.window, libraryAt);
        }
        ASSERT_TRUE(sceneDragged) << "the scene dragged out of bo's library panel";
        QTest::qWait(4000); // bo's scene loads and joins
        shoot("collab_4_lin_scene");
        other.shoot("collab_4_bo_scene");

        // 6. lin drags the table with the move tool by its top; it moves on bo's screen.
        const QImage boBefore = other.grab();
        yake::math::Vector3 before;
        scene.getModelPosition(table, before);
        scene.moveMode = true;
        const QPoint grip = toView(scene, before + yake::math::Vector3(0, 72, 0));
        ASSERT_EQ(scene.pickModel(grip.x(), grip.y()), table) << "the table is under the cursor";
        on_display::ViewUser{view}.drag(grip, grip + QPoint(144, 72));
        scene.moveMode = false;
        yake::math::Vector3 after;
        scene.getModelPosition(table, after);
        EXPECT_GT((after - before).length(), 5) << "the table moved here";
        const QRect viewRect(view->mapToGlobal(QPoint(0, 0)), view->size());
        int changed = 0;
        const bool seen = other.changesIn(viewRect, boBefore, 500, changed);
        std::printf("pixels changed in bo's view: %d\n", changed);
        EXPECT_TRUE(seen) << "lin's drag of the table shows in bo's view";
        view->update();
        shoot("collab_5_lin_model_moved");
        other.shoot("collab_5_bo_sees_it_moved");

        // 7. bo turns the table with R held; the turn shows here. First he
        // moves his public chat off the table, down to the screen's corner.
        OtherDisplay::Top boPublic{};
        ASSERT_TRUE(other.find(talk->publicChat()->size(), boPublic)) << "bo's public chat";
        other.move(boPublic.window, QPoint(960, 760));
        yake::math::Quaternion facing;
        scene.getModelOrientation(table, facing);
        // A point of the table's top that no chair hides (the same camera
        // on both screens).
        const QPoint tableInView = freePointOfTable(scene, table, after);
        ASSERT_GE(tableInView.x(), 0) << "a free point of the table";
        const QPoint tableOnScreen = view->mapToGlobal(tableInView);
        other.keyHeld(XK_r, true);
        other.drag(tableOnScreen, tableOnScreen + QPoint(150, 0));
        other.keyHeld(XK_r, false);
        const bool turned = waitUntil(
            [&] {
                yake::math::Quaternion now;
                scene.getModelOrientation(table, now);
                return std::fabs(now.dot(facing)) < 0.99f;
            },
            10000);
        EXPECT_TRUE(turned) << "bo's turn of the table shows in lin's view";
        yake::math::Vector3 stayed;
        scene.getModelPosition(table, stayed);
        EXPECT_LT((stayed - after).length(), 1) << "turned, not moved";
        view->update();
        shoot("collab_6_lin_sees_bo_turn");
        other.shoot("collab_6_bo_turned_the_table");

        // 8. lin deletes a chair; it goes from bo's screen without other input.
        int chair = -1;
        std::string chairName;
        for (const auto& named : scene.net().modelNames())
            if (named.first.rfind("chair", 0) == 0) {
                chair = named.second;
                chairName = named.first;
            }
        ASSERT_GE(chair, 0) << "a chair of the sample scene";
        QTest::qWait(1000);
        const QImage boBeforeDelete = other.grab();
        scene.deleteSelectedModel(chair);
        EXPECT_TRUE(waitUntil([&] { return scene.getModelNode(chair) == nullptr; }, 10000))
            << "deleted here once the lock came";
        int gone = 0;
        const bool goneThere = other.changesIn(viewRect, boBeforeDelete, 200, gone);
        std::printf("pixels changed in bo's view by the delete: %d\n", gone);
        EXPECT_TRUE(goneThere) << "the chair goes from bo's view without other input";
        view->update();
        shoot("collab_7_lin_deleted_a_chair");
        other.shoot("collab_7_bo_lost_the_chair");

        // 9. lin uploads a model of about 60 MB and drops it into the shared
        // scene; bo's program, lacking it, fetches it and places it.
        setTransferChooser([&](QWidget*, bool download, const std::vector<std::pair<std::string, std::string>>&) {
            return download ? std::vector<std::string>{} : std::vector<std::string>{bigModel};
        });
        ASSERT_TRUE(frame.OnCommand(CMainFrame::ID_UPLOAD_RESOURCE));
        ASSERT_TRUE(waitUntil([&] { return transferRow(bigModel).progress >= 1.0f; }, 120000))
            << "lin's upload of the big model";
        CTranslateProgress::getInstance()->hide();
        std::uintmax_t bigBytes = 0;
        const fs::path linWork = CDomivoApp::startFolder();
        std::vector<fs::path> bigFiles;
        for (const fs::path& f : resourceFiles(bigModel)) {
            bigFiles.push_back(f.is_absolute() ? fs::relative(f, linWork) : f);
            bigBytes += fs::file_size(linWork / bigFiles.back());
        }
        ASSERT_GT(bigBytes, 55u << 20) << "the model's files";
        QTest::qWait(1500);
        // Where the model lands: the middle of the view; bo's view there.
        const QPoint dropAt = view->mapToGlobal(QPoint(view->width() / 2, view->height() / 2));
        const QRect aroundDrop(dropAt - QPoint(150, 150), QSize(300, 300));
        const QImage boBeforeDrop = other.grab();
        std::set<int> modelsBefore;
        for (const auto& named : scene.net().modelNames())
            modelsBefore.insert(named.second);
        QElapsedTimer fetch;
        fetch.start();
        // The library panel's hand-over: the button went down over the
        // panel; the first move over the view drops the model, the release
        // puts it down.
        scenes->dropResourceName = bigModel;
        scenes->dropState = ISceneMag::DROP_PENDING;
        const QPoint mid(view->width() / 2, view->height() / 2);
        for (const QPoint& p : {mid + QPoint(0, -10), mid}) {
            QMouseEvent carry(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(view, &carry);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, mid, view->mapToGlobal(mid), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        int dropped = -1, droppedNet = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                const int id = scene.pickModel(mid.x(), mid.y());
                if (id >= 0 && !modelsBefore.count(id))
                    dropped = id;
                return dropped >= 0;
            },
            10000))
            << "placed here";
        EXPECT_TRUE(waitUntil([&] { return dropped >= 0 && scene.net().netIdOf(dropped, droppedNet); }, 10000))
            << "shared";
        // Timed apart: the files whole on bo's disk, the model on his screen.
        const auto wholeThere = [&] {
            for (const fs::path& f : bigFiles) {
                std::error_code ec;
                if (fs::file_size(bo / "work" / f, ec) != fs::file_size(linWork / f) || ec)
                    return false;
            }
            return true;
        };
        qint64 arrivedMs = -1, shownMs = -1;
        int shown = 0;
        waitUntil(
            [&] {
                QTest::qWait(100);
                if (arrivedMs < 0 && wholeThere())
                    arrivedMs = fetch.elapsed();
                if (shownMs < 0 && (shown = other.changedIn(aroundDrop, boBeforeDrop)) > 300)
                    shownMs = fetch.elapsed();
                return arrivedMs >= 0 && shownMs >= 0;
            },
            120000);
        std::printf("the %.1f MB model after lin's drop: whole on bo's disk after %lld ms, on his screen after "
                    "%lld ms (%d pixels changed)\n",
                    double(bigBytes) / 1e6, static_cast<long long>(arrivedMs), static_cast<long long>(shownMs),
                    shown);
        EXPECT_GE(shownMs, 0) << "the big model shows in bo's view";
        ASSERT_GE(arrivedMs, 0) << "the big model's files on bo's disk";
        for (const fs::path& f : bigFiles)
            EXPECT_TRUE(workfolder::text(bo / "work" / f) == workfolder::text(linWork / f))
                << "bo's copy of " << f << " whole";
        view->update();
        shoot("collab_8_lin_dropped_the_big_model");
        other.shoot("collab_8_bo_fetched_the_big_model");

        // 10. A click on each frame (its menu bar's empty end) brings it to
        // the front; the contact panel stays in front of it.
        const QPoint menuEnd = bar->mapToGlobal(QPoint(bar->width() - 30, bar->height() / 2));
        linScreen.click(menuEnd);
        EXPECT_TRUE(stackedAbove(linScreen.display(), static_cast<Window>(talk->winId()),
                                 static_cast<Window>(frame.winId())))
            << "lin's contact panel in front of his frame";
        other.click(menuEnd);
        EXPECT_TRUE(stackedAbove(other.display(), boTalk.window, boFrame.window))
            << "bo's contact panel in front of his frame";

        // 11. The server goes: both are told once within 15 s.
        const fs::path boLog = bo / "nestiva.log";
        const auto told = [&] {
            return std::count(messages.begin(), messages.end(), std::string(kConnectionLostText));
        };
        std::set<Window> shownBefore;
        for (const auto& t : other.windows())
            shownBefore.insert(t.window);
        QElapsedTimer since;
        since.start();
        if (killed)
            ASSERT_EQ(::kill(server.pid(), SIGKILL), 0);
        else
            server.stop();
        const bool bothTold = waitUntil(
            [&] { return told() >= 1 && linesWith(boLog, "shared editing ended") >= 1; }, 20000);
        const qint64 took = since.elapsed();
        std::printf("the server %s: both told after %lld ms\n", tag.c_str(), static_cast<long long>(took));
        ASSERT_TRUE(bothTold) << "lin told: " << told() << ", bo told: " << linesWith(boLog, "shared editing ended");
        EXPECT_LT(took, 15000);
        OtherDisplay::Top boBox{};
        EXPECT_TRUE(waitUntil(
            [&] {
                for (const auto& t : other.windows())
                    if (!shownBefore.count(t.window))
                        boBox = t;
                return boBox.window != 0;
            },
            5000))
            << "bo's message box";
        QTest::qWait(3000); // nothing more comes
        EXPECT_EQ(told(), 1);
        EXPECT_EQ(linesWith(boLog, "shared editing ended"), 1);
        shoot("collab_9_lin_server_" + QString::fromStdString(tag));
        other.shoot("collab_9_bo_told_server_" + QString::fromStdString(tag));
        other.key(XK_Return); // bo closes the box

        // 12. lin keeps the scene, lists nobody, is offline for network
        // commands, and saves the scene here.
        EXPECT_TRUE(scenes->sceneOpen);
        EXPECT_FALSE(scenes->collaborating);
        EXPECT_FALSE(scene.net().isActive());
        EXPECT_NE(scene.getModelNode(table), nullptr);
        EXPECT_TRUE(contactNames(*talk).isEmpty());
        ASSERT_TRUE(frame.OnCommand(32861));
        EXPECT_EQ(messages.back(), CStorageDlg::kOffline);
        EXPECT_FALSE(scenes->collaborating) << "no shared scene nobody could join";
        library->OnUploadResource();
        EXPECT_EQ(messages.back(), CStorageDlg::kOffline);
        EXPECT_TRUE(scenes->saveScene({}, "", "")) << "saved on this computer";
        // A drag is an edit of this computer only now.
        yake::math::Vector3 from, to;
        scene.getModelPosition(table, from);
        scene.moveMode = true;
        const QPoint grip2 = toView(scene, from + yake::math::Vector3(0, 72, 0));
        on_display::ViewUser{view}.drag(grip2, grip2 + QPoint(-100, 0));
        scene.moveMode = false;
        scene.getModelPosition(table, to);
        EXPECT_GT((to - from).length(), 5) << "the scene stays editable";

        // bo's program still answers: his frame is still there, nothing hangs.
        EXPECT_TRUE(nestiva.running());
        QTest::qWait(1000);
        bool boFrameThere = false;
        for (const auto& t : other.windows())
            boFrameThere = boFrameThere || t.window == boFrame.window;
        EXPECT_TRUE(boFrameThere);
        other.shoot("collab_10_bo_after_the_box_" + QString::fromStdString(tag));
        shoot("collab_10_lin_after_the_box_" + QString::fromStdString(tag));

        // 13. bo saves the scene he kept (Ctrl+S on his frame): his scene
        // file holds the table where lin moved it and the big model, and
        // not the chair lin deleted.
        const fs::path boScene = bo / "work" / "scene" / "sample_room.xml";
        ASSERT_NO_FATAL_FAILURE(boSaves(other, menuEnd, boScene));
        const std::string boSaved = workfolder::text(boScene);
        EXPECT_EQ(boSaved.find("name=\"" + chairName + "\""), std::string::npos) << boSaved;
        EXPECT_NE(boSaved.find(bigModel), std::string::npos) << boSaved;
        EXPECT_NE(boSaved.find("name=\"" + tableName + "\""), std::string::npos) << boSaved;
        EXPECT_EQ(boSaved.find("name=\"" + tableName + "\" position=\"0 0 0\""), std::string::npos) << boSaved;
        other.shoot("collab_11_bo_saved_" + QString::fromStdString(tag));
    });
}

// The models of a saved scene, one line each: the resource (the node name
// without its counters), position, orientation and scale, rounded; sorted.
std::vector<std::string> savedModels(const fs::path& file)
{
    std::vector<std::string> out;
    Tessel::SerializeScene doc(file.string());
    std::vector<Tessel::SceneNodeInfo> nodes;
    if (!doc.parse() || !doc.getSceneNodes(nodes))
        return out;
    for (const Tessel::SceneNodeInfo& n : nodes) {
        std::string resource = n.name;
        while (!resource.empty() && resource.back() >= '0' && resource.back() <= '9')
            resource.pop_back();
        const float sign = n.orientation.w < 0 ? -1.0f : 1.0f; // q and -q turn alike
        const auto at = [](float v, float step) { return std::lround(v / step); };
        char line[320];
        std::snprintf(line, sizeof line, "%s at %ld %ld %ld turned %ld %ld %ld %ld scale %ld", resource.c_str(),
                      at(n.position.x, 0.1f), at(n.position.y, 0.1f), at(n.position.z, 0.1f),
                      at(sign * n.orientation.w, 0.01f), at(sign * n.orientation.x, 0.01f),
                      at(sign * n.orientation.y, 0.01f), at(sign * n.orientation.z, 0.01f), at(n.scale, 0.01f));
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string lines(const std::vector<std::string>& list)
{
    std::string out;
    for (const std::string& l : list)
        out += "\n  " + l;
    return out;
}

// lin and bo share the sample scene; bo saves (Ctrl+S) and his program ends;
// meanwhile lin moves the table and deletes a chair. bo starts again, opens
// the scene he saved (its node names one digit longer now) and rejoins: both
// saved scenes hold the same models at the same poses, and lin's next move of
// the table shows on bo's screen and in his next save.
void rejoinAfterASave()
{
    TwoUsers users;
    ASSERT_NO_FATAL_FAILURE(prepareTwoUsers(users));
    OtherDisplay& other = users.other;
    const fs::path& bo = users.bo;
    Child& nestiva = users.nestiva;
    runLin(users, true, "collab_rejoin_failed_bo", [&](CMainFrame& frame, CTalkDlg* talk, CStorageDlg*,
                                                       ISceneMag* scenes, CDomivoView* view, I3DScene& scene) {
        QMenuBar* bar = frame.menuBar();
        const QPoint menuEnd = bar->mapToGlobal(QPoint(bar->width() - 30, bar->height() / 2));
        const QRect viewRect(view->mapToGlobal(QPoint(0, 0)), view->size());
        OtherDisplay::Top boFrame{};
        const fs::path boScene = bo / "work" / "scene" / "sample_room.xml";
        const fs::path linScene = fs::path(CDomivoApp::startFolder()) / "scene" / "sample_room.xml";
        // lin drags the table with the move tool by a point of its top
        // that no chair hides.
        const auto linMovesTable = [&](int table, QPoint by) {
            yake::math::Vector3 before, after;
            scene.getModelPosition(table, before);
            const QPoint grip = freePointOfTable(scene, table, before);
            ASSERT_GE(grip.x(), 0) << "a free point of the table";
            scene.moveMode = true;
            on_display::ViewUser{view}.drag(grip, grip + by);
            scene.moveMode = false;
            scene.getModelPosition(table, after);
            ASSERT_GT((after - before).length(), 5) << "the table moved here";
            // Sent once the lock came: the lock record is free again.
            ASSERT_TRUE(waitUntil([&] { return !scene.net().isLocked(table); }, 10000));
            QTest::qWait(500);
        };

        // 1. Both share the sample scene: lin first (he uploads it), then bo.
        ASSERT_NO_FATAL_FAILURE(startBoWhereLinIs(nestiva, other, bo, "nestiva1.log", frame, boFrame));
        ASSERT_NO_FATAL_FAILURE(linSharesTheSampleScene(frame, *scenes, view));
        int table = -1, chair = -1;
        for (const auto& named : scene.net().modelNames()) {
            if (named.first.rfind("table", 0) == 0)
                table = named.second;
            if (named.first.rfind("chair", 0) == 0)
                chair = named.second;
        }
        ASSERT_GE(table, 0) << "the sample scene's table";
        ASSERT_GE(chair, 0) << "a chair of the sample scene";
        int tableNet = 0;
        ASSERT_TRUE(waitUntil([&] { return scene.net().netIdOf(table, tableNet); }, 10000));
        ASSERT_NO_FATAL_FAILURE(boJoinsTheSampleScene(other, frame, view, bo / "nestiva1.log"));

        // 2. bo saves and his program ends.
        ASSERT_NO_FATAL_FAILURE(boSaves(other, menuEnd, boScene));
        nestiva.stop();

        // 3. Meanwhile lin moves the table and deletes a chair.
        ASSERT_NO_FATAL_FAILURE(linMovesTable(table, QPoint(144, 72)));
        scene.deleteSelectedModel(chair);
        ASSERT_TRUE(waitUntil([&] { return scene.getModelNode(chair) == nullptr; }, 10000));
        QTest::qWait(500);

        // 4. Once the server has let bo's ended program go (it refuses a
        // second login of his meanwhile), bo starts again, opens the scene
        // he saved and rejoins.
        ASSERT_TRUE(waitUntil([&] { return !contactNames(*talk).contains("bo"); }, 60000))
            << "the server let bo's ended program go";
        ASSERT_NO_FATAL_FAILURE(startBoWhereLinIs(nestiva, other, bo, "nestiva2.log", frame, boFrame));
        ASSERT_NO_FATAL_FAILURE(boJoinsTheSampleScene(other, frame, view, bo / "nestiva2.log"));
        ASSERT_NO_FATAL_FAILURE(boSaves(other, menuEnd, boScene));
        ASSERT_TRUE(scenes->saveScene({}, "", ""));
        const std::vector<std::string> linModels = savedModels(linScene);
        ASSERT_FALSE(linModels.empty());
        EXPECT_EQ(savedModels(boScene), linModels)
            << "bo's scene after the rejoin:" << lines(savedModels(boScene)) << "\nlin's:" << lines(linModels)
            << "\nbo's log: " << linesWith(bo / "nestiva2.log", "unknown model node") << " unknown nodes";
        view->update();
        shoot("collab_rejoin_2_lin");
        other.shoot("collab_rejoin_2_bo_rejoined");

        // 5. lin's next move of the table shows on bo's screen and in his
        // next save.
        QTest::qWait(1000);
        const QImage boBefore = other.grab();
        ASSERT_NO_FATAL_FAILURE(linMovesTable(table, QPoint(-120, 40)));
        int changed = 0;
        const bool seen = other.changesIn(viewRect, boBefore, 500, changed);
        std::printf("pixels changed in bo's view: %d\n", changed);
        EXPECT_TRUE(seen) << "lin's move of the table shows in bo's view";
        ASSERT_NO_FATAL_FAILURE(boSaves(other, menuEnd, boScene));
        ASSERT_TRUE(scenes->saveScene({}, "", ""));
        EXPECT_EQ(savedModels(boScene), savedModels(linScene))
            << "bo's scene after lin's move:" << lines(savedModels(boScene)) << "\nlin's:"
            << lines(savedModels(linScene));
        EXPECT_EQ(linesWith(bo / "nestiva2.log", "unknown net model id"), 0);
        view->update();
        shoot("collab_rejoin_3_lin_moved_the_table");
        other.shoot("collab_rejoin_3_bo_sees_it");
    });
}

// lin gives the sample scene a house (a plan of two rooms built, the scene
// saved, a new scene started) and bo's library gets the saved file; both
// share it. bo drags a picture from his library panel onto a floor on his
// screen: with no input on lin's display, lin's screen shows the floor in
// the picture.
void aTextureChangeShowsAtTheOtherUser()
{
    TwoUsers users;
    ASSERT_NO_FATAL_FAILURE(prepareTwoUsers(users));
    OtherDisplay& linScreen = users.linScreen;
    OtherDisplay& other = users.other;
    const fs::path& bo = users.bo;
    const std::string picture = "wall.png";
    Child& nestiva = users.nestiva;
    runLin(users, true, "collab_texture_failed_bo", [&](CMainFrame& frame, CTalkDlg* talk, CStorageDlg* library,
                                                        ISceneMag* scenes, CDomivoView* view, I3DScene& scene) {
        // 1. The sample scene with a house, in both libraries.
        ASSERT_TRUE(scenes->openScene("sample_room.xml"));
        I2DScene& plan = scenes->get2DScene();
        ASSERT_TRUE(plan.loadPlanFile(NESTIVA_TEST_DATA "/plan2d/two_rooms.txt"));
        plan.endDrawing();
        frame.OnCommand(kBuildHouse);
        ASSERT_TRUE(scene.house().house());
        ASSERT_EQ(scene.house().house()->getRooms().size(), 2u);
        // The house keeps the scene's plan name: bo's library has that plan.
        ASSERT_EQ(scene.getHouseName(), "room_plan.txt");
        ASSERT_TRUE(scenes->saveScene({}, "", ""));
        std::error_code copied;
        fs::copy_file(fs::path(CDomivoApp::startFolder()) / "scene" / "sample_room.xml",
                      bo / "work" / "scene" / "sample_room.xml", fs::copy_options::overwrite_existing, copied);
        ASSERT_FALSE(copied) << copied.message();
        frame.OnCommand(kNewScene); // its save question answered No
        ASSERT_FALSE(scenes->isSceneOpen());

        // 2. Both share it: lin first, then bo.
        OtherDisplay::Top boFrame{};
        ASSERT_NO_FATAL_FAILURE(startBoWhereLinIs(nestiva, other, bo, "nestiva.log", frame, boFrame));
        ASSERT_NO_FATAL_FAILURE(linSharesTheSampleScene(frame, *scenes, view));
        ASSERT_TRUE(scene.house().house()) << "the shared scene's house";
        ASSERT_NO_FATAL_FAILURE(boJoinsTheSampleScene(other, frame, view, bo / "nestiva.log"));

        // 3. A floor and a point of it that both screens show (the same
        // camera on both): no model, wall or window in front of it on
        // either; the floor's box on lin's screen.
        const HOUSE3D::CGroundMesh* floor = nullptr;
        QPoint dropAt(-1, -1);
        QRect floorOnScreen;
        const QRect viewRect(view->mapToGlobal(QPoint(0, 0)), view->size());
        const auto uncovered = [&](QPoint global) {
            for (QWidget* w : {static_cast<QWidget*>(talk), static_cast<QWidget*>(talk->publicChat()),
                               static_cast<QWidget*>(library)})
                if (w->isVisible() && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(global))
                    return false;
            Window top = 0;
            for (const auto& t : other.windows())
                if (t.rect.contains(global))
                    top = t.window;
            return top == boFrame.window;
        };
        for (const auto& [id, room] : scene.house().house()->getRooms()) {
            const HOUSE3D::CGroundMesh& f = room->getFloor();
            float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
            QRect box;
            for (const HOUSE3D::Vec3& v : f.getVertices()) {
                lo[0] = std::min(lo[0], v.x), hi[0] = std::max(hi[0], v.x);
                lo[1] = std::min(lo[1], v.z), hi[1] = std::max(hi[1], v.z);
                box |= QRect(view->mapToGlobal(toView(scene, {v.x, v.y, v.z})), QSize(1, 1));
            }
            for (int i = 1; i < 8 && dropAt.x() < 0; ++i)
                for (int j = 1; j < 8 && dropAt.x() < 0; ++j) {
                    const float x = lo[0] + (hi[0] - lo[0]) * float(i) / 8;
                    const float z = lo[1] + (hi[1] - lo[1]) * float(j) / 8;
                    const QPoint p = toView(scene, {x, 0, z});
                    const int part = scene.pickEntity(p.x(), p.y());
                    yake::graphics::ISceneNode* node = part >= 0 ? scene.getModelNode(part) : nullptr;
                    if (node && node->getName() == f.getName() && uncovered(view->mapToGlobal(p))) {
                        dropAt = view->mapToGlobal(p);
                        floor = &f;
                        floorOnScreen = box & viewRect;
                    }
                }
        }
        ASSERT_NE(floor, nullptr) << "a floor point free on both screens";
        ASSERT_NE(floor->getTextureName(), picture);
        std::printf("bo drops the picture at %d,%d onto %s; its box on lin's screen %d,%d %dx%d\n", dropAt.x(),
                    dropAt.y(), floor->getName().c_str(), floorOnScreen.x(), floorOnScreen.y(),
                    floorOnScreen.width(), floorOnScreen.height());

        // 4. lin's screen holds still before bo's drop.
        QImage linBefore = linScreen.grab();
        ASSERT_TRUE(waitUntil(
            [&] {
                QTest::qWait(500);
                const bool still = linScreen.changedIn(floorOnScreen, linBefore) == 0;
                if (!still)
                    linBefore = linScreen.grab();
                return still;
            },
            10000))
            << "lin's screen still";
        shoot("collab_texture_1_lin_before");

        // 5. bo drags the picture from his library panel onto the floor;
        // it reaches lin's scene, and lin's screen shows it with no
        // input there.
        const std::string floorName = floor->getName();
        const auto linsFloorTexture = [&] {
            const HOUSE3D::HousePartTable::Part* part = scene.house().table().find(floorName);
            return part && part->mesh ? part->mesh->getTextureName() : std::string();
        };
        EXPECT_TRUE(boDragsFromHisPanel(other, *library, picture, dropAt,
                                        [&] { return linsFloorTexture() == picture; }))
            << "bo's picture on the floor reaches lin's scene";
        int changed = 0;
        const bool shown = linScreen.changesIn(floorOnScreen, linBefore, 200, changed);
        std::printf("pixels changed in the floor's box on lin's screen: %d\n", changed);
        EXPECT_TRUE(shown) << "bo's picture on the floor shows on lin's screen without input there";
        shoot("collab_texture_2_lin_sees_it");
        other.shoot("collab_texture_2_bo_dropped_it");
    });
}

} // namespace

TEST(CollabScreens, TwoUsersEditOneSceneThenTheServerStops)
{
    twoUsersThenTheServerGoes(false);
}

TEST(CollabScreens, TwoUsersEditOneSceneThenTheServerIsKilled)
{
    twoUsersThenTheServerGoes(true);
}

TEST(CollabScreens, ARejoinAfterASaveEndsWithBothScenesEqual)
{
    rejoinAfterASave();
}

TEST(CollabScreens, ATextureChangeByOneUserShowsOnTheOthersScreen)
{
    aTextureChangeShowsAtTheOtherUser();
}
