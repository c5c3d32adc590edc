// Single instance over a local socket: the hand-over reaches the listener,
// a socket left by a crashed instance is taken over, two titles never meet.
#include <gtest/gtest.h>

#include "platform/win_gui/SingleInstance.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test process its own runtime folder; the hand-over test checks that the socket path
// lands under it, and TearDown removes it with whatever socket files are left.
class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runtime_ = fs::temp_directory_path() / ("nestiva_run_" + std::to_string(::getpid()));
        fs::create_directories(runtime_);
        // The overwrite flag 1 replaces any inherited XDG_RUNTIME_DIR, so sockets from earlier
        // runs or other processes cannot interfere.
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(runtime_); }

    // Runs the event loop until the future is ready.
    template <class T>
    static T waitFor(std::future<T>& f)
    {
        QElapsedTimer t;
        t.start();
        // Polls without blocking so the listener's socket events keep being processed on this
        // thread. It gives up after 5000 ms, and get() then blocks until the worker finishes.
        while (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return f.get();
    }

    fs::path runtime_;
};

} // namespace

TEST_F(SingleInstanceTest, SecondProcessHandsItsCommandLineToTheFirst)
{
    win::SingleInstance first("Nestiva_(V1.0)");
    EXPECT_FALSE(first.findRunning(200));
    std::vector<std::string> received;
    ASSERT_TRUE(first.listen([&](const std::string& data) { received.push_back(data); }));
    // Parentheses in the title become underscores, so "Nestiva_(V1.0)" gives "Nestiva__V1.0_-".
    // The check takes the suffix after the last '-' from the path itself rather than predicting
    // it.
    EXPECT_EQ(first.path(), runtime_.string() + "/Nestiva__V1.0_-" + first.path().substr(first.path().rfind('-') + 1));

    // One quoted argument and one non-ASCII argument with a slash; each must arrive byte for byte.
    for (const std::string line : {"\"nvsx:chair01\"", "nvsx:床/"}) {
        // The second instance runs on a worker thread because the first only receives while this
        // thread processes events inside waitFor.
        auto sent = std::async(std::launch::async, [&] {
            win::SingleInstance second("Nestiva_(V1.0)");
            return second.findRunning(1000) && second.sendToRunning(line);
        });
        EXPECT_TRUE(waitFor(sent));
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back(), line);
    }
    // Exactly one delivery per send, with no duplicates.
    EXPECT_EQ(received.size(), 2u);

    // Another title is another instance.
    win::SingleInstance other("Other");
    EXPECT_FALSE(other.findRunning(200));
}

TEST_F(SingleInstanceTest, SocketLeftByACrashIsTakenOver)
{
    const std::string path = win::SingleInstance::socketPath("Nestiva_(V1.0)");
    // A bound socket file that nobody listens on, as a killed process leaves it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // bind creates the socket file; closing without unlinking leaves it on disk with nothing
    // listening behind it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(path));

    win::SingleInstance first("Nestiva_(V1.0)");
    EXPECT_FALSE(first.findRunning(200));
    // listen must succeed over the stale file, which findRunning just treated as no running
    // instance.
    EXPECT_TRUE(first.listen([](const std::string&) {}));
    auto found = std::async(std::launch::async, [] { return win::SingleInstance("Nestiva_(V1.0)").findRunning(1000); });
    EXPECT_TRUE(waitFor(found));
}

TEST_F(SingleInstanceTest, NobodyToHandOverToIsAFailure)
{
    win::SingleInstance lone("Nestiva_(V1.0)");
    // With no listener, sending fails within the 200 ms wait instead of hanging.
    EXPECT_FALSE(lone.sendToRunning("nvsx:x", 200));
}

int main(int argc, char** argv)
{
    // Set before QApplication is constructed so Qt needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
