// A post with wake from a worker thread reaches the Qt main thread as a
// queued event carrying the wake window, and stops once the wake is gone.
#include "app/MessageService.h"
#include "app/UiThreadWake.h"
#include "app/WakeWindowMessage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <thread>

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

TEST(UiThreadWake, WorkerPostWakesTheMainThreadWithTheWindow)
{
    application();
    MessageService bus;
    QObject window;
    std::vector<std::pair<QObject*, std::thread::id>> wakes;
    {
        UiThreadWake wake(bus, [&](QObject* w) { wakes.emplace_back(w, std::this_thread::get_id()); });
        bus.sendMessage(std::make_shared<WakeWindowMessage>(&window));

        std::thread worker([&] { bus.postMessage(std::make_shared<MessageData>(500), true); });
        worker.join();

        QElapsedTimer timer;
        timer.start();
        while (wakes.empty() && timer.elapsed() < 5000)
            QCoreApplication::processEvents();
        ASSERT_EQ(wakes.size(), 1u);
        EXPECT_EQ(wakes[0].first, &window);
        EXPECT_EQ(wakes[0].second, std::this_thread::get_id());
    }
    // With the wake gone a post still queues, and wakes nobody.
    EXPECT_EQ(bus.postMessage(std::make_shared<MessageData>(500), true), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(wakes.size(), 1u);
}

} // namespace
