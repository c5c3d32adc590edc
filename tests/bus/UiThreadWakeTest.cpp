// Posts with wake from worker threads reach the Qt main thread as one queued
// wake per handled batch, naming the window the bus knows when it is handled,
// and stop once the wake is gone.
#include "bus/MessageService.h"
#include "bus/UiThreadWake.h"
#include "bus/WakeWindowMessage.h"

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

void postFromWorker(MessageService& bus, int count)
{
    std::thread worker([&bus, count] {
        for (int i = 0; i < count; ++i)
            bus.postMessage(std::make_shared<MessageData>(500, i), true);
    });
    worker.join();
}

// Runs the main thread's event loop until the wake count reaches `until`, or
// a little longer when `until` should not be exceeded.
void runEventsUntil(const std::vector<QObject*>& wakes, std::size_t until)
{
    QElapsedTimer timer;
    timer.start();
    while (wakes.size() < until && timer.elapsed() < 5000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(UiThreadWake, WorkerPostsWakeTheMainThreadOncePerBatch)
{
    application();
    MessageService bus;
    QObject window;
    std::vector<QObject*> wakes;
    bool offThread = false;
    const auto mainThread = std::this_thread::get_id();
    {
        UiThreadWake wake(bus, [&](QObject* w) {
            offThread |= std::this_thread::get_id() != mainThread;
            wakes.push_back(w);
            bus.processMessages();
        });

        // Posted before 1004 names the window: handled after it, so it reaches it.
        postFromWorker(bus, 3);
        bus.sendMessage(std::make_shared<WakeWindowMessage>(&window));
        runEventsUntil(wakes, 1);
        EXPECT_EQ(wakes, (std::vector<QObject*>{&window}));

        postFromWorker(bus, 1);
        runEventsUntil(wakes, 2);
        EXPECT_EQ(wakes, (std::vector<QObject*>{&window, &window}));
        EXPECT_FALSE(offThread);
    }
    // With the wake gone a post still queues, and wakes nobody.
    EXPECT_EQ(bus.postMessage(std::make_shared<MessageData>(500), true), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(wakes.size(), 2u);
}

} // namespace
