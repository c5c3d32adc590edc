// Start-up and shut-down of the application: the order of the steps, the
// URL protocol written on a start without a command line, the hand-over to a
// running instance, numbers in the C locale under a comma locale.
#include <gtest/gtest.h>

#include "bus/MessageData.h"
#include "bus/MessageService.h"
#include "app/UrlProtocol.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
#include "app/LogInTexts.h"
#include "platform/win/MessageBox.h"
#include "platform/win/RegistryStore.h"
#include "platform/win_gui/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// A first instance listening on its own thread, as another process would.
class FirstInstance
{
public:
    // The constructor returns only once listen() has returned: the blocking queued call runs the
    // setup on thread_, where context_ now lives, so the SingleInstance is made and owned there
    // and listening_ is already set for the test to read.
    FirstInstance()
    {
        thread_.start();
        context_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                instance_ = std::make_unique<win::SingleInstance>(CMainFrame::kTitle);
                // received_ is guarded by mutex_ because this callback and received() can run on
                // different threads.
                listening_ = instance_->listen([this](const std::string& data) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.push_back(data);
                });
            },
            Qt::BlockingQueuedConnection);
    }
    // The instance is reset on its own thread before the loop is quit; quitting first would leave
    // the blocking call with no event loop to run it, and the destructor would hang.
    ~FirstInstance()
    {
        QMetaObject::invokeMethod(&context_, [this] { instance_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool listening() const { return listening_; }
    // Returns a copy taken under the lock, so the caller compares it without holding mutex_.
    std::vector<std::string> received()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<win::SingleInstance> instance_;
    bool listening_ = false;
    std::mutex mutex_;
    std::vector<std::string> received_;
};

// Yields trace.size() when the step is absent, which the tests use to assert that a step never
// happened.
std::size_t indexOf(const std::vector<std::string>& trace, const std::string& step)
{
    return static_cast<std::size_t>(std::find(trace.begin(), trace.end(), step) - trace.begin());
}

// Every message box in a test lands in messages and is answered OK, and TearDown puts back the
// function that was set before; staticConstruction runs again for each test.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
            messages.push_back(text);
            return win::IDOK;
        });
        CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    }
    void TearDown() override { win::setMessageBoxFunction(previous_); }

    win::MessageBoxFunction previous_;
    std::vector<std::string> messages;
};

} // namespace

// The folder name holds non-ASCII characters. A registered folder that exists becomes the current
// path, a missing one falls back to startFolder, and so does a deleted key.
TEST_F(StartupTest, RegisteredFolderBecomesTheWorkingFolderOnlyWhenItExists)
{
    const fs::path other = fs::path(CDomivoApp::startFolder()).parent_path() / "registered 文件夹";
    fs::create_directories(other);
    struct Case
    {
        std::string registered;
        std::string working;
    } cases[] = {
        {other.string(), other.string()},
        {(other / "gone").string(), CDomivoApp::startFolder()},
    };
    // staticConstruction is rerun after each registry write, since the folder is read there.
    for (const Case& c : cases) {
        ASSERT_TRUE(win::RegistryStore().setValue("nvsx\\folder", "", c.registered));
        CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
        EXPECT_EQ(fs::current_path().string(), c.working);
    }
    win::RegistryStore().deleteKey("nvsx");
    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    EXPECT_EQ(fs::current_path().string(), CDomivoApp::startFolder());
    fs::remove_all(other);
}

TEST_F(StartupTest, UrlIsHandedToTheRunningInstanceInBothForms)
{
    FirstInstance first;
    ASSERT_TRUE(first.listening());
    // Quoted and bare forms: each second instance ends at "handed over" with 0 and no frame, never
    // registers the protocol, and the first receives both strings unchanged and in order.
    for (const std::string url : {"\"nvsx:chair01\"", "nvsx:chair01"}) {
        CDomivoApp second(*qApp, {url}, "/opt/nestiva/nestiva");
        EXPECT_EQ(second.InitInstance(), 0);
        EXPECT_EQ(second.trace().back(), "handed over");
        EXPECT_EQ(indexOf(second.trace(), "protocol registered"), second.trace().size()); // not with a URL
        EXPECT_EQ(second.frame(), nullptr);
    }
    EXPECT_EQ(first.received(), (std::vector<std::string>{"\"nvsx:chair01\"", "nvsx:chair01"}));
}

// With no command line the second instance rewrites the deleted protocol key with startFolder and
// ends with 0, handing nothing to the listening one.
TEST_F(StartupTest, EmptyCommandLineWhileAnInstanceRunsRewritesTheRegistryAndEnds)
{
    FirstInstance first;
    win::RegistryStore().deleteKey("nvsx");
    CDomivoApp second(*qApp, {}, "/opt/nestiva/nestiva");
    EXPECT_EQ(second.InitInstance(), 0);
    EXPECT_EQ(second.trace().back(), "protocol registered");
    EXPECT_EQ(UrlProtocol::registeredFolder(win::RegistryStore()), CDomivoApp::startFolder());
    EXPECT_TRUE(first.received().empty());
}

TEST_F(StartupTest, OrderOfStartAndShutDownUnderACommaLocale)
{
    // A server address that is no IP: the host cannot start, which ends the start-up.
    std::ofstream(fs::path(CDomivoApp::startFolder()) / "netConnect.cfg") << "[Setting]\nIpPort=no-ip\n";
    // Two spellings of a German locale with a comma decimal point are tried; if neither exists,
    // the test still runs but skips the LC_CTYPE check.
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_ALL, name)) {
            comma = name;
            break;
        }
    if (comma)
        setenv("LC_ALL", comma, 1);

    std::vector<std::string> trace;
    bool busWithoutFrameSubscribers = false;
    {
        CDomivoApp app(*qApp, {}, "/opt/nestiva/nestiva");
        // Empty scene hooks keep the 3D side from starting; only destroySceneManager does work.
        app.hooks().createScenePort = [] {};
        app.hooks().createSceneManager = [](CMainFrame&) {};
        app.hooks().destroySceneManager = [&] {
            // The frame is gone, the bus is not: nothing of the frame is subscribed.
            MessageService* bus = MessageService::getInstance();
            // A -1 reply from sendMessage is read as no subscriber being left on the bus after the
            // frame was destroyed.
            busWithoutFrameSubscribers =
                bus && bus->sendMessage(std::make_shared<MessageData>(10020, 10020)) == -1;
        };
        app.hooks().destroyScenePort = [] {};
        EXPECT_EQ(app.InitInstance(), 1);
        EXPECT_EQ(messages, (std::vector<std::string>{kNetworkFailedText}));

        // Numbers stay in C whatever the user's locale is.
        char text[16];
        // With the comma locale set, printing and parsing still use a point, while LC_CTYPE keeps
        // the user's de_DE.
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        EXPECT_STREQ(text, "1.5");
        EXPECT_EQ(std::strtod("2.25", nullptr), 2.25);
        if (comma) {
            EXPECT_NE(std::string(std::setlocale(LC_CTYPE, nullptr)).find("de_DE"), std::string::npos);
        }

        app.ExitInstance();
        trace = app.trace();
    }
    // Cleared so that later tests in the process do not inherit the comma locale.
    unsetenv("LC_ALL");
    // Shut-down runs in reverse of start-up: the frame, scene manager, scene port, bus, locale and
    // config are released after the host failure.
    EXPECT_EQ(trace, (std::vector<std::string>{"locale", "bus", "scene port", "command line", "no instance",
                                               "protocol registered", "templates", "config", "frame",
                                               "scene manager", "login service", "host failed", "frame destroyed",
                                               "scene manager deleted", "scene port deleted", "bus deleted",
                                               "locale restored", "config deleted"}));
    EXPECT_TRUE(busWithoutFrameSubscribers);
    // After ExitInstance the bus singleton is gone and the current directory is back at
    // startFolder.
    EXPECT_EQ(MessageService::getInstance(), nullptr);
    EXPECT_EQ(QDir::currentPath().toStdString(), CDomivoApp::startFolder());
}
