#pragma once

#include "app/ui/COServer.h"

#include <QMainWindow>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bus/MessageData.h"

class CChildFrame;
class CColorMenu;
class CMuneDlg;
class CShowLoadingInfo;
class QTimer;
class WalkTarget;
struct MenuResource;

// The main window: the three child frames (plan, 3D, web), the tool bar and
// the side panels. Hidden until the login succeeds; then it completes the
// start-up, lays the panels out for the normal or the full-screen layout,
// carries out the view, print, capture, help and exit commands, runs the
// roam walk loop, takes resource names from second instances and asks
// whether to save when it closes.
class CMainFrame : public QMainWindow, public COServer
{
public:
    static constexpr const char* kTitle = "Nestiva_(V1.0)";
    static constexpr const char* kPrintPicture = "screen_pic_print.bmp";
    static constexpr const char* kCloseQuestion = "退出系统前是否保存场景？";
    static constexpr const char* kPictureFailedText = "屏幕图片保存失败！";

    enum Child { PlanChild = 0, View3DChild = 1, WebChild = 2 };
    enum class Mode { Normal, FullScreen };
    enum Command {
        ID_PRINT_SCREEN = 32848, ID_CAPTURE = 32893, ID_HELP = 32931, ID_KEY_HELP = 32933,
        ID_SHOW_PLAN = 32771, ID_SHOW_3D = 32772, ID_APP_ABOUT = 57664, ID_APP_EXIT = 57665,
        ID_OPEN_PACKAGE = 32922,
        // Ids of our own: the transfer commands have none of their own.
        ID_UPLOAD_RESOURCE = 32950, ID_DOWNLOAD_RESOURCE = 32951,
        ID_BAKE_SETTING = 32990 // the bake dialog; ours, the resource has none
    };

    // A document template: makes the view of a child frame.
    using ViewFactory = std::function<QWidget*(QWidget* parent)>;
    struct Templates
    {
        ViewFactory plan, view3D, web;
    };

    // The scene side, set by the scene objects once they exist; an unset
    // hook leaves that step out.
    struct SceneHooks
    {
        std::function<int()> planWallCount;        // walls of the plan
        std::function<bool()> sceneHoldsWork;      // the 3D scene holds a house or models
        std::function<bool()> saveForClose;        // the save the close starts; true when saved
        std::function<bool()> collaborating;
        std::function<void()> startWallDrawing;    // plan scene: drawing mode on, cross cursor
        std::function<void()> endWallDrawing;
        std::function<void()> undoPlan;            // 10035
        std::function<void()> redoPlan;            // 10036
        std::function<void()> buildHouseIfChanged; // the house build of command 32772
        std::function<void(int)> setViewMode;      // 0 free, 1 top, 2 roam
        std::function<void()> updateCameraRatio;
        std::function<void()> panelsCreated;       // the scene objects get their hooks here
        std::function<void(const std::string&)> queueDownload;
    };

    // What the file dialogs answer: the capture file and its filter index
    // (1-based); tests replace it.
    using SaveFileChooser = std::function<bool(const QString& filter, std::string& path, int& filterIndex)>;
    // The open-file dialog: the chosen file; false when cancelled.
    using OpenFileChooser = std::function<bool(const QString& filter, std::string& path)>;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    void setTemplates(Templates templates) { templates_ = std::move(templates); }
    SceneHooks& hooks() { return hooks_; }
    void setSaveFileChooser(SaveFileChooser chooser) { chooseSaveFile_ = std::move(chooser); }
    void setOpenFileChooser(OpenFileChooser chooser) { chooseOpenFile_ = std::move(chooser); }
    // Asks for a file to open; false when none was chosen.
    bool chooseOpenFile(const QString& filter, std::string& path) const;
    // Called when the frame is gone (the application's shut-down order).
    void setDestroyedHook(std::function<void()> hook) { destroyedHook_ = std::move(hook); }

    // Set from the login result; timer 1 completes the start-up.
    void setLoggedIn() { loggedIn_ = true; }
    bool panelsMade() const { return panelsMade_; }
    // The command line of the first instance, fetched after login.
    void setStartResource(const std::string& commandLine) { startResource_ = commandLine; }
    const std::string& startResource() const { return startResource_; }

    void OnTimer1();
    void createPanels();
    void layoutPanels();
    void onPanelMove(QWidget* panel, bool down) override;
    // A command line handed over by a second instance.
    void onCopyData(const std::string& data);
    // Menu and accelerator commands; false when the id has no handler.
    bool OnCommand(int id);
    // Later issues add their commands here.
    void setCommandHandler(int id, std::function<void()> handler);

    // The side panels, made by their owners once they exist.
    void setSidePanels(QWidget* library, QWidget* talk);
    QWidget* libraryPanel() const { return library_; }
    QWidget* talkPanel() const { return talk_; }

    CChildFrame* childFrame(Child which) const { return children_[which]; }
    Child activeChild() const { return active_; }
    void activateChild(Child which);
    CMuneDlg* toolBar() const { return toolBar_; }
    Mode mode() const { return mode_; }
    QString planTitle() const { return planTitle_; }
    QString title3D() const { return title3D_; }

    // Saves the active view's picture (the path may be amended); false when
    // it could not be written.
    bool saveActiveViewImage(std::string& path);
    const std::string& capturePath() const { return capturePath_; }

    // The roam walk: a loop on the UI thread that runs walkStep 15 ms after
    // the end of the previous step until no walk key is held. Key events
    // reach only the held-key tracker while it runs; when a dialog or menu
    // opens, or the frame or the application loses the focus, the walk keys
    // count as released. Mouse input goes on as usual (walking while looking).
    void walkLoop(WalkTarget& target);
    // One step; false (the walk ends) when not walking or no walk key is held.
    static bool walkStep(WalkTarget& target, double factor);
    bool walkLoopRunning() const { return walkLoop_ != nullptr; }

    void showLoadingBox();
    void hideLoadingBox();

    // The main menu (menu 129).
    static MenuResource menuResource();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerMessages();
    int onMessage(MessagePtr message);
    void showPlanView();   // 32771
    void show3DView();     // 32772
    void setFullScreen();  // 10039
    void setNormalLayout(); // 10040
    void startPrint();     // 32848 / 10023
    void startCapture();   // 32893
    void printTimer();     // timer 34
    void captureTimer();   // timer 35
    void showSidePanels(bool show);
    void showHelp(const char* file);
    void makeMenu();
    bool walkKeysReachUs() const;
    // After the login: maximised, with a normal size for the restore.
    void showMaximizedOnScreen();

    Templates templates_;
    SceneHooks hooks_;
    SaveFileChooser chooseSaveFile_;
    OpenFileChooser chooseOpenFile_;
    std::function<void()> destroyedHook_;
    std::map<int, std::function<void()>> commands_;
    std::map<int, QAction*> menuActions_;

    std::atomic<bool> loggedIn_{false};
    std::string startResource_;
    QString planTitle_ = kTitle, title3D_ = kTitle;
    std::array<CChildFrame*, 3> children_{};
    Child active_ = View3DChild;
    QWidget* client_ = nullptr;
    QWidget* library_ = nullptr;
    QWidget* talk_ = nullptr;
    CMuneDlg* toolBar_ = nullptr;
    bool panelsMade_ = false;
    Mode mode_ = Mode::Normal;
    bool layoutFrozen_ = false;
    bool closing_ = false;
    std::unique_ptr<CColorMenu> menu_;
    CShowLoadingInfo* loadingBox_ = nullptr;
    std::string capturePath_;
    QTimer* timer1_ = nullptr;
    QTimer* timer10_ = nullptr;
    class QEventLoop* walkLoop_ = nullptr;
    bool quitPending_ = false;
    bool walkFocusLost_ = false;
};
