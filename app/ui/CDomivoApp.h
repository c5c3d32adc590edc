#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class ISceneMag;
class ScenePort;
class SceneNodeShadow;
class SceneInteractionLink;
class ConfigManager;
class MessageService;
class QApplication;
class QObject;
class UiThreadWake;

namespace collab {
class ILogInNetService;
}
namespace win {
class SingleInstance;
}

// The application: owns the process-wide services, decides whether this
// process runs or hands its command line to the running instance, keeps the
// URL protocol registered, runs the login and registration loop against the
// collaboration server and tears the services down at exit.
class QTranslator;

class CDomivoApp
{
public:
    static constexpr int kGoOn = -1;

    // Where the objects of later subsystems are made and destroyed, in the
    // start-up and shut-down order; unset steps are left out. The scene
    // manager's two steps start set: it holds the plan scene, linked to the
    // main frame.
    struct Hooks
    {
        std::function<void()> createScenePort;   // scene port, shadow, scene-port callbacks
        std::function<void(CMainFrame&)> createSceneManager;
        std::function<void(CMainFrame&)> onLogInOk; // the bake dialog
        std::function<void()> destroySceneManager;
        std::function<void()> destroyScenePort;
    };

    // Static construction, before the Qt application exists: the start
    // folder is the per-user working folder, seeded from `mediaFolder`; the
    // folder registered for the URL protocol becomes the working folder when
    // it exists; the locale in force is kept for the exit.
    static void staticConstruction(const std::string& mediaFolder);
    // A wake of the bus on the UI thread: the wake window (the 3D view) is
    // repainted, which processes the bus queue; without one the queue is
    // processed directly.
    static void onBusWake(QObject* window);
    static const std::string& startFolder();

    CDomivoApp(QApplication& qt, std::vector<std::string> arguments, std::string programPath);
    ~CDomivoApp();

    Hooks& hooks() { return hooks_; }

    // kGoOn when the process goes on running (the event loop runs next),
    // else the exit code.
    int InitInstance();
    // The shut-down: logout, then the services in their order; the bus last
    // but one, after every window that subscribes to it is gone.
    void ExitInstance();

    void showLogInDlg();
    void showRegisterDlg();
    void onLogInOk();
    void onLogInFailed(int code);
    void onRegisterOk();
    void onRegisterFailed(int code);

    CMainFrame* frame() const { return frame_; }
    const std::string& userName() const { return userName_; }
    collab::ILogInNetService* logInService() const { return logIn_.get(); }
    // The names of the steps taken, in order (start-up and shut-down).
    const std::vector<std::string>& trace() const { return trace_; }

    // How the process ends at once (closing the login dialog); tests replace it.
    static void setTerminate(std::function<void(int)> terminate);

private:
    void step(const std::string& name) { trace_.push_back(name); }

    QApplication& qt_;
    std::vector<std::string> arguments_;
    std::string programPath_;
    Hooks hooks_;
    std::string commandLine_;
    std::string userName_;
    std::unique_ptr<MessageService> bus_;
    std::unique_ptr<UiThreadWake> wake_;
    std::unique_ptr<ConfigManager> config_;
    std::unique_ptr<ScenePort> scenePort_;
    std::unique_ptr<SceneNodeShadow> shadow_;
    std::unique_ptr<ISceneMag> scenes_;
    std::unique_ptr<SceneInteractionLink> interaction_;
    std::unique_ptr<win::SingleInstance> instance_;
    CMainFrame* frame_ = nullptr;
    std::unique_ptr<QObject> handOverContext_;
    std::unique_ptr<QTranslator> qtTexts_;
    std::unique_ptr<QObject> heldKeys_;
    std::map<int, std::string> registerTexts_; // the last registration form sent
    std::shared_ptr<collab::ILogInNetService> logIn_;
    std::vector<std::string> trace_;
    bool initialised_ = false;
    bool exited_ = false;
};
