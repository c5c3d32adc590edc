#include "app/ui/CDomivoApp.h"
#include "app/ui/QtTranslations.h"

#include "config/ConfigFile.h"
#include "config/ConfigManager.h"
#include "config/ConfigSection.h"
#include "input/HeldKeys.h"
#include "app/LogInTexts.h"
#include "bus/MessageService.h"
#include "app/ui/QtKeyMap.h"
#include "bus/UiThreadWake.h"
#include "app/UrlProtocol.h"
#include "app/WorkingFolder.h"
#include "app/ui/CHTView.h"
#include "collab/ui/CLogInDlg.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/TransferCommands.h"
#include "app/ui/CollabSetup.h"
#include "platform/win_gui/DialogRunner.h"
#include "app/ui/C2DHomeView.h"
#include "app/ui/CDomivoView.h"
#include "app/ui/SceneFrameLink.h"
#include "app/ui/SceneInteractionLink.h"
#include "scene3d/I3DScene.h"
#include "scene3d/shadow/SceneNodeShadow.h"
#include "scene3d/ScenePort.h"
#include "app/ui/PlanFrameLink.h"
#include "collab/ui/RegisterDlg.h"
#include "collab/ILogInNetService.h"
#include "collab/INetClientHost.h"
#include "collab/UserRegInfo.h"
#include "platform/win/MessageBox.h"
#include "platform/win/RegistryStore.h"
#include "platform/win_gui/QtMessageBox.h"
#include "platform/win_gui/SingleInstance.h"
#include "scene3d/ISceneMag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTranslator>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

std::string& startFolderText()
{
    static std::string s;
    return s;
}

std::string& previousLocale()
{
    static std::string s;
    return s;
}

std::function<void(int)>& terminateFunction()
{
    static std::function<void(int)> f = [](int code) {
        std::fflush(nullptr);
        _exit(code);
    };
    return f;
}

// Numbers in files stay in the C locale whatever the user's locale is.
void numbersInC()
{
    std::setlocale(LC_NUMERIC, "C");
}

// Feeds the held-key tracker from every key event of the application and
// forgets the keys when the application loses the focus.
class HeldKeyFeeder : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWidgetType()) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int code = QtKeyMap::virtualKey(key->key());
            if (code >= 0 && !key->isAutoRepeat()) {
                if (event->type() == QEvent::KeyPress)
                    HeldKeys::instance().press(code);
                else
                    HeldKeys::instance().release(code);
            }
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            HeldKeys::instance().clear();
        }
        return false;
    }
};

} // namespace

void CDomivoApp::onBusWake(QObject* window)
{
    if (auto* w = qobject_cast<QWidget*>(window))
        w->repaint();
    else if (MessageService* bus = MessageService::getInstance())
        bus->processMessages();
}

void CDomivoApp::staticConstruction(const std::string& mediaFolder)
{
    previousLocale() = std::setlocale(LC_ALL, nullptr);
    startFolderText() = WorkingFolder::defaultFolder();
    WorkingFolder::seed(startFolderText(), mediaFolder);
    WorkingFolder::enter(startFolderText());
    const std::string registered = UrlProtocol::registeredFolder(win::RegistryStore());
    if (!registered.empty() && std::filesystem::is_directory(registered))
        WorkingFolder::enter(registered);
}

const std::string& CDomivoApp::startFolder()
{
    return startFolderText();
}

void CDomivoApp::setTerminate(std::function<void(int)> terminate)
{
    terminateFunction() = std::move(terminate);
}

CDomivoApp::CDomivoApp(QApplication& qt, std::vector<std::string> arguments, std::string programPath)
    : qt_(qt), arguments_(std::move(arguments)), programPath_(std::move(programPath))
{
    // Message boxes of every library show as Qt boxes from here on.
    win::installQtMessageBox();
    hooks_.createScenePort = [this] {
        scenePort_ = std::make_unique<ScenePort>();
        shadow_ = std::make_unique<SceneNodeShadow>();
    };
    hooks_.createSceneManager = [this](CMainFrame& frame) {
        scenes_ = std::make_unique<ISceneMag>();
        linkPlanToFrame(frame, *scenes_);
        linkSceneToFrame(frame, *scenes_);
        interaction_ = std::make_unique<SceneInteractionLink>(frame, *scenes_);
        linkTransferToScene(*scenes_);
        if (shadow_)
            shadow_->attach(scenes_->get3DScene());
    };
    hooks_.destroySceneManager = [this] {
        unlinkTransferFromScene();
        interaction_.reset();
        if (shadow_)
            shadow_->detach();
        scenes_.reset();
    };
    hooks_.destroyScenePort = [this] {
        shadow_.reset();
        scenePort_.reset();
    };
    installTransfer(*this);
    installCollaboration(*this);
}

CDomivoApp::~CDomivoApp()
{
    if (initialised_ && !exited_)
        ExitInstance();
}

int CDomivoApp::InitInstance()
{
    initialised_ = true;
    // The login and message boxes come and go while the frame is hidden: the
    // program must not end when they close, only with the main frame.
    qt_.setQuitOnLastWindowClosed(false);
    // 1. The user's locale for the process, numbers in C.
    std::setlocale(LC_ALL, "");
    numbersInC();
    qtTexts_ = installQtTranslations(qt_);
    step("locale");
    // 3. The bus, and its wake as a queued event to this (the UI) thread.
    bus_ = std::make_unique<MessageService>();
    wake_ = std::make_unique<UiThreadWake>(*bus_, &CDomivoApp::onBusWake);
    step("bus");
    if (hooks_.createScenePort) {
        hooks_.createScenePort();
        step("scene port");
    }
    // Owned here: it leaves the application's filters when this object goes.
    heldKeys_ = std::make_unique<HeldKeyFeeder>();
    qt_.installEventFilter(heldKeys_.get());

    // 6. The command line after the program's name.
    for (const std::string& a : arguments_)
        commandLine_ += (commandLine_.empty() ? "" : " ") + a;
    step("command line");

    // 7. A running instance answers on the socket named by the title and user.
    instance_ = std::make_unique<win::SingleInstance>(CMainFrame::kTitle);
    const bool running = instance_->findRunning();
    step(running ? "instance found" : "no instance");

    // 8. With an empty command line the URL protocol is written again.
    if (commandLine_.empty()) {
        win::RegistryStore registry;
        if (!UrlProtocol::registerProtocol(registry, startFolderText(), programPath_))
            return 1;
        WorkingFolder::enter(startFolderText());
        step("protocol registered");
    }
    // 9. Hand over to the running instance and end.
    if (running) {
        if (!commandLine_.empty()) {
            instance_->sendToRunning(commandLine_);
            step("handed over");
        }
        return 0;
    }

    // 10.-12. Templates, configuration, the hidden frame.
    CMainFrame::Templates templates;
    templates.plan = [](QWidget* parent) -> QWidget* { return new C2DHomeView(parent); };
    templates.view3D = [](QWidget* parent) -> QWidget* { return new CDomivoView(parent); };
    templates.web = [](QWidget* parent) -> QWidget* { return new CHTView(parent); };
    step("templates");
    config_ = std::make_unique<ConfigManager>("Main.cfg");
    step("config");
    frame_ = new CMainFrame;
    frame_->setAttribute(Qt::WA_DeleteOnClose);
    frame_->setDestroyedHook([this] {
        frame_ = nullptr;
        step("frame destroyed");
        QCoreApplication::quit(); // the program ends with its main frame
    });
    if (!instance_->listen([this](const std::string& data) {
            if (frame_)
                frame_->onCopyData(data);
        })) {
        step("no hand-over socket");
    }
    step("frame");
    numbersInC(); // after QApplication and every locale change

    // 14. The scene manager, then the templates go to the frame.
    if (hooks_.createSceneManager) {
        hooks_.createSceneManager(*frame_);
        step("scene manager");
    }
    frame_->setTemplates(std::move(templates));

    // 15. The login service on the network host; its results come to this thread.
    collab::setNetConnectSource([] {
        collab::NetConnectSetting setting;
        if (ConfigManager* config = ConfigManager::getInstance()) {
            std::vector<ConfigFile*> files = config->getConfigs("NetConnectSet");
            setting.fileFound = !files.empty();
            if (setting.fileFound) {
                const ConfigSection* section = static_cast<const ConfigFile*>(files.front())->getSection("Setting");
                setting.sectionFound = section != nullptr;
                if (section)
                    setting.ipPort = section->getValue("IpPort");
            }
        }
        return setting;
    });
    collab::INetClientHost& host = collab::getNetClientHost();
    handOverContext_ = std::make_unique<QObject>();
    QObject* context = handOverContext_.get();
    host.setHandOver([context](collab::INetClientHost::Task task) {
        QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
    });
    logIn_ = std::make_shared<collab::ILogInNetService>();
    collab::addNetService(host, logIn_, "");
    registerTalkBacklog();
    logIn_->connectLogInOk([this] { onLogInOk(); });
    logIn_->connectLogInFailed([this](int code) { onLogInFailed(code); });
    logIn_->connectRegisterFailed([this](int code) { onRegisterFailed(code); });
    logIn_->connectRegisterOk([this] { onRegisterOk(); });
    step("login service");

    // 16. Start the host.
    if (!host.running() && !host.start()) {
        win::messageBox(kNetworkFailedText);
        step("host failed");
        return 1;
    }
    step("host started");

    // 17.-18.
    if (!commandLine_.empty())
        frame_->setStartResource(commandLine_);
    step("login dialog");
    showLogInDlg();
    return kGoOn;
}

void CDomivoApp::showLogInDlg()
{
    CLogInDlg dialog;
    // The name of the last login or registration stays in the form.
    dialog.userEdit()->setText(QString::fromStdString(userName_));
    if (runDialog(dialog) == QDialog::Accepted) {
        userName_ = dialog.userName().toStdString();
        const std::string password = dialog.password().toStdString();
        const int parameter = 1;
        if (logIn_)
            collab::getNetClientHost().reconnectIfDropped();
        if (!logIn_ || !collab::sendLogIn(userName_, *logIn_, password, &parameter)) {
            // Nothing went out: without this the user would wait for ever.
            win::messageBox(kNetworkFailedText);
            showLogInDlg();
        }
        return;
    }
    if (dialog.registerMark()) {
        showRegisterDlg();
        return;
    }
    terminateFunction()(1);
}

void CDomivoApp::showRegisterDlg()
{
    RegisterDlg dialog;
    // After a refused registration the form comes back as it was filled in.
    dialog.restore(registerTexts_);
    if (runDialog(dialog) != QDialog::Accepted) {
        showLogInDlg();
        return;
    }
    registerTexts_ = dialog.taken();
    collab::UserRegInfo info;
    info.userName = dialog.text(RegisterDlg::IDC_USER);
    info.password = dialog.text(RegisterDlg::IDC_PASSWORD);
    info.hintQuestion = dialog.text(RegisterDlg::IDC_QUESTION);
    info.hintAnswer = dialog.text(RegisterDlg::IDC_ANSWER);
    info.fullName = dialog.text(RegisterDlg::IDC_FULL_NAME);
    info.email = dialog.text(RegisterDlg::IDC_EMAIL);
    info.fixedPhone = dialog.text(RegisterDlg::IDC_PHONE);
    info.location1 = dialog.text(RegisterDlg::IDC_LOCATION1);
    info.location2 = dialog.text(RegisterDlg::IDC_LOCATION2);
    info.location3 = dialog.text(RegisterDlg::IDC_LOCATION3);
    info.streetAddress = dialog.text(RegisterDlg::IDC_STREET);
    info.mobilePhone = dialog.text(RegisterDlg::IDC_MOBILE);
    info.postCode = dialog.text(RegisterDlg::IDC_POST_CODE);
    info.position = dialog.text(RegisterDlg::IDC_POSITION);
    info.companyName = dialog.text(RegisterDlg::IDC_COMPANY);
    info.industry = dialog.text(RegisterDlg::IDC_INDUSTRY);
    info.companyProfile = dialog.text(RegisterDlg::IDC_PROFILE);
    userName_ = info.userName;
    if (logIn_)
        collab::getNetClientHost().reconnectIfDropped();
    if (!logIn_ || !collab::sendUserRegister(info, *logIn_)) {
        win::messageBox(kNetworkFailedText);
        showRegisterDlg();
    }
}

void CDomivoApp::onLogInOk()
{
    collab::getCurrentUserName() = userName_;
    if (frame_) {
        frame_->setLoggedIn();
        if (hooks_.onLogInOk)
            hooks_.onLogInOk(*frame_);
    }
}

void CDomivoApp::onLogInFailed(int code)
{
    const std::string text = logInFailedText(code);
    if (!text.empty())
        win::messageBox(text);
    showLogInDlg();
}

void CDomivoApp::onRegisterOk()
{
    registerTexts_.clear(); // a later registration starts from an empty form
    win::messageBox(kRegisterOkText);
    showLogInDlg();
}

void CDomivoApp::onRegisterFailed(int code)
{
    win::messageBox(registerFailedText(code));
    showRegisterDlg();
}

void CDomivoApp::ExitInstance()
{
    if (exited_)
        return;
    exited_ = true;
    // The frame and every window that subscribes to the bus go first.
    delete frame_;
    if (logIn_ && logIn_->eventConnection()) {
        collab::sendLogOut(*logIn_);
        step("logout");
    }
    // The host outlives this object: what the network brings from now on
    // (a server that goes, say) must not be posted to the context that goes
    // with it.
    if (handOverContext_)
        collab::getNetClientHost().setHandOver({});
    if (hooks_.destroySceneManager) {
        hooks_.destroySceneManager();
        step("scene manager deleted");
    }
    if (hooks_.destroyScenePort) {
        hooks_.destroyScenePort();
        step("scene port deleted");
    }
    instance_.reset();
    wake_.reset();
    bus_.reset();
    step("bus deleted");
    if (!previousLocale().empty())
        std::setlocale(LC_ALL, previousLocale().c_str());
    step("locale restored");
    config_.reset();
    step("config deleted");
}
