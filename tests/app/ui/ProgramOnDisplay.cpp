#include "ProgramOnDisplay.h"
#include "tests/support/TestServerAddress.h"

#include "app/ui/CDomivoApp.h"
#include "collab/ui/CLogInDlg.h"
#include "app/ui/CMainFrame.h"
#include "collab/ui/CTalkDlg.h"
#include "collab/ui/RegisterDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace fs = std::filesystem;

namespace on_display {

QString shotFolder()
{
    return QString(NESTIVA_BINARY_DIR) + "/screenshots";
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QString shoot(const QString& name)
{
    QTest::qWait(300);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    QDir().mkpath(shotFolder());
    const QString path = shotFolder() + "/" + name + ".png";
    if (!screen->grabWindow(0).save(path))
        return QString();
    std::printf("screenshot: %s\n", qPrintable(path));
    return path;
}

LoopbackServer::LoopbackServer()
    : data_(fs::temp_directory_path() / ("nestiva_accounts_" + std::to_string(::getpid())))
{
    fs::remove_all(data_);
}

LoopbackServer::~LoopbackServer()
{
    server_.stop();
    std::error_code ignored;
    fs::remove_all(data_, ignored);
}

bool LoopbackServer::start()
{
    const std::string program = std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server";
    return server_.start(program, {"--address", kTestServerIp, "--data", data_.string()}, 10000, true);
}

int answerAccountDialog(QDialog& dialog, int step, const std::string& user,
                        const std::function<void(const char*)>& beforeSubmit)
{
    dialog.show();
    QTest::qWait(200);
    if (auto* login = dynamic_cast<CLogInDlg*>(&dialog)) {
        if (beforeSubmit)
            beforeSubmit("login");
        if (step == 1) {
            login->OnRegister();
        } else {
            login->userEdit()->setText(QString::fromStdString(user));
            login->passwordEdit()->setText("secret");
            login->OnLogIn();
        }
    } else if (auto* form = dynamic_cast<RegisterDlg*>(&dialog)) {
        form->setText(RegisterDlg::IDC_USER, QString::fromStdString(user));
        form->setText(RegisterDlg::IDC_PASSWORD, "secret");
        form->setText(RegisterDlg::IDC_EMAIL, QString::fromStdString(user) + "@example.com");
        form->setText(RegisterDlg::IDC_FULL_NAME, "李艾米");
        QComboBox* level1 = form->combo(RegisterDlg::IDC_LOCATION1);
        level1->setCurrentIndex(level1->findText("中国"));
        form->OnSelectLocation1(level1->currentIndex());
        if (beforeSubmit)
            beforeSubmit("register");
        form->OnOK();
    } else {
        dialog.reject();
    }
    return dialog.result();
}

void hideTalkWindows(CMainFrame& frame)
{
    if (auto* talk = dynamic_cast<CTalkDlg*>(frame.talkPanel())) {
        talk->publicChat()->hide();
        talk->hide();
    }
}

int runUntilFrameCloses(CDomivoApp& app, const std::function<void(CMainFrame&)>& walk, int ms)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    watchdog.start(ms);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!app.frame() || !app.frame()->panelsMade())
            return;
        poll.stop();
        CMainFrame& frame = *app.frame();
        // No window manager runs under Xvfb to carry out the maximise.
        frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        walk(frame);
    });
    poll.start(100);
    return QCoreApplication::exec();
}

} // namespace on_display
