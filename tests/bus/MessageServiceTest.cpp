// The bus delivers every message exactly once, in the documented order, to
// the subscribers it holds at that moment, and survives handlers that change
// its subscriber lists while it walks them.
#include "scene3d/BakeLightListenerMessage.h"
#include "bus/MessageService.h"
#include "bus/WakeWindowMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Wraps an id and a parameter in a shared message. param defaults to 0, which is why logs read
// "r:500:0".
MessagePtr message(int id, int param = 0)
{
    return std::make_shared<MessageData>(id, param);
}

// Records "name:id:param" for each message it receives; optionally runs an
// action from inside its handler.
class Recorder
{
public:
    Recorder(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    // Unregisters every id it listened to, so a destroyed recorder is never called. The SendWalk
    // cases rely on this when a handler destroys another recorder.
    ~Recorder()
    {
        for (int id : ids_)
            MessageService::getInstance()->unregisterHandler(id, this);
    }

    void listen(int id)
    {
        ids_.push_back(id);
        // Subscribes through getInstance while the tests post and unregister through the fixture's
        // bus. These expectations hold only when both are the same object.
        MessageService::getInstance()->subscribe(this, id, &Recorder::onMessage);
    }
    int onMessage(MessagePtr m)
    {
        log_.push_back(name_ + ":" + std::to_string(m->id) + ":" + std::to_string(m->param));
        if (action)
            action(*m);
        return 1;
    }
    int onOther(MessagePtr) { log_.push_back(name_ + ":other"); return 1; }

    std::function<void(MessageData&)> action;

private:
    std::string name_;
    Log& log_;
    std::vector<int> ids_;
};

// Subscribes through a deferred call from its constructor, as the frame and
// the scene objects do.
class DeferredSubscriber
{
public:
    DeferredSubscriber(int id, Log& log) : id_(id), log_(log)
    {
        // The subscription is deferred, not made here. It takes effect only when the bus next runs
        // its deferred calls.
        MessageService::getInstance()->deferCall(this, &DeferredSubscriber::registerMessages);
    }
    void registerMessages() { MessageService::getInstance()->subscribe(this, id_, &DeferredSubscriber::onMessage); }
    int onMessage(const MessagePtr& m) { log_.push_back("deferred:" + std::to_string(m->id)); return 1; }

private:
    int id_;
    Log& log_;
};

class MessageServiceTest : public ::testing::Test
{
protected:
    MessageService bus;
    Log log;
};

TEST_F(MessageServiceTest, PassDeliversNewestFirstAndSkipsCancelled)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, bool>> posts; // param, cancelled
        Log expected;
    };
    // Posts are delivered newest first and cancelled ones are skipped. For example, 1, 2
    // (cancelled), 3 delivers 3 then 1, and an empty pass logs nothing.
    const std::vector<Case> cases = {
        {"two posts", {{1, false}, {2, false}}, {"r:500:2", "r:500:1"}},
        {"cancelled in the middle", {{1, false}, {2, true}, {3, false}}, {"r:500:3", "r:500:1"}},
        {"cancelled first and last", {{1, true}, {2, false}, {3, true}}, {"r:500:2"}},
        {"nothing posted", {}, {}},
    };
    Recorder r("r", log);
    r.listen(500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        for (const auto& p : c.posts) {
            auto m = message(500, p.first);
            m->cancelled = p.second;
            // Posting without wake returns 1 even for a message marked cancelled; cancellation is
            // honoured only at delivery.
            EXPECT_EQ(bus.postMessage(m, false), 1);
        }
        bus.processMessages();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(MessageServiceTest, MessagePostedDuringPassWaitsForNextPass)
{
    Recorder r("r", log);
    r.listen(500);
    r.action = [this](MessageData& m) {
        if (m.param == 1)
            bus.postMessage(message(500, 2), true);
    };
    // The handler for param 1 posts param 2 during the pass. The first processMessages must not
    // deliver it; the second does.
    bus.postMessage(message(500, 1), false);
    bus.processMessages();
    EXPECT_EQ(log, (Log{"r:500:1"}));
    bus.processMessages();
    EXPECT_EQ(log, (Log{"r:500:1", "r:500:2"}));
}

TEST_F(MessageServiceTest, NestedPassKeepsTheRestOfTheOuterBatch)
{
    Recorder r("r", log);
    r.listen(500);
    // The handler of 2 posts 9 and processes the queue itself.
    r.action = [this](MessageData& m) {
        if (m.param == 2) {
            bus.postMessage(message(500, 9), true);
            bus.processMessages();
        }
    };
    for (int p : {1, 2, 3})
        bus.postMessage(message(500, p), false);
    bus.processMessages();
    // The batch 1, 2, 3 runs newest first. It delivers 3, then 2, whose handler runs a nested pass
    // that delivers only 9. The outer pass then finishes with 1.
    EXPECT_EQ(log, (Log{"r:500:3", "r:500:2", "r:500:9", "r:500:1"}));

    log.clear();
    bus.processMessages();
    // The second pass finds nothing: neither the nested nor the outer pass delivered what the
    // other had taken.
    EXPECT_TRUE(log.empty()) << "nothing may be delivered twice";
}

TEST_F(MessageServiceTest, DeferredSubscriptionIsSeenByTheVeryNextSend)
{
    DeferredSubscriber s(600, log);
    // The send runs the pending registration before looking up subscribers for 600, so the new
    // handler receives it and the send returns 1.
    EXPECT_EQ(bus.sendMessage(message(600)), 1);
    EXPECT_EQ(log, (Log{"deferred:600"}));
}

TEST_F(MessageServiceTest, DeferredCallsRunOnceAndCallsDeferredMeanwhileAreDropped)
{
    int outer = 0;
    int inner = 0;
    bus.addDeferredCall([&] {
        ++outer;
        // This call is deferred from inside a deferred call. Neither the running list nor the
        // second send runs it, so inner stays 0.
        bus.addDeferredCall([&] { ++inner; });
    });
    // A null message has no subscribers and yields -1, yet the deferred calls still run.
    EXPECT_EQ(bus.sendMessage(nullptr), -1) << "a null send still runs the deferred calls";
    bus.sendMessage(message(700));
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
}

TEST_F(MessageServiceTest, SecondSubscriptionOfAnOwnerToAnIdKeepsTheFirst)
{
    Recorder r("r", log);
    bus.subscribe(&r, 500, &Recorder::onMessage);
    // The same owner's second subscription to 500 is ignored, so 500 still reaches onMessage,
    // while 501 takes onOther.
    bus.subscribe(&r, 500, &Recorder::onOther);
    bus.subscribe(&r, 501, &Recorder::onOther);
    bus.sendMessage(message(500, 7));
    bus.sendMessage(message(501));
    EXPECT_EQ(log, (Log{"r:500:7", "r:other"}));
}

TEST_F(MessageServiceTest, SendResults)
{
    Recorder a("a", log);
    Recorder b("b", log);
    a.listen(500);
    b.listen(500);
    a.listen(501);

    struct Case
    {
        const char* name;
        std::function<void()> before;
        int id;
        int expected;
    };
    // The cases run in order and build on each other. b keeps 500 alive after a is removed, until
    // b goes too.
    const std::vector<Case> cases = {
        {"subscribed id", [] {}, 500, 1},
        {"id nobody subscribed", [] {}, 999, -1},
        {"one of two owners removed", [&] { bus.unregisterHandler(500, &a); }, 500, 1},
        {"last owner removed", [&] { bus.unregisterHandler(500, &b); }, 500, -1},
        {"other id untouched", [] {}, 501, 1},
        {"whole list removed by a negative owner", [&] { bus.unregisterHandler(501, MessageService::Owner(-1)); }, 501, -1},
        {"unregistering an unknown id is harmless", [&] { bus.unregisterHandler(4242, &a); }, 4242, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        EXPECT_EQ(bus.sendMessage(message(c.id)), c.expected);
    }
    EXPECT_EQ(bus.sendMessage(nullptr), -1);
}

TEST_F(MessageServiceTest, UnsubscribeByOwnerRemovesOnlyThatOwner)
{
    Recorder a("a", log);
    Recorder b("b", log);
    Recorder c("c", log);
    for (Recorder* r : {&a, &b, &c})
        r->listen(500);
    bus.unregisterHandler(500, &b);
    bus.sendMessage(message(500));
    // Only b is dropped; a and c stay in subscription order.
    EXPECT_EQ(log, (Log{"a:500:0", "c:500:0"}));
}

TEST_F(MessageServiceTest, SendWalkToleratesHandlersThatChangeTheList)
{
    struct Case
    {
        const char* name;
        // Runs inside a's handler; b and c subscribed after a.
        std::function<void(std::unique_ptr<Recorder>& a, std::unique_ptr<Recorder>& b)> act;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"a unsubscribes b", [&](auto&, auto& b) { bus.unregisterHandler(500, b.get()); }, {"a:500:0", "c:500:0"}},
        {"a destroys b", [](auto&, auto& b) { b.reset(); }, {"a:500:0", "c:500:0"}},
        {"a unsubscribes itself", [&](auto& a, auto&) { bus.unregisterHandler(500, a.get()); },
         {"a:500:0", "b:500:0", "c:500:0"}},
        {"a removes the whole list", [&](auto&, auto&) { bus.unregisterHandler(500, MessageService::Owner(-1)); },
         {"a:500:0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto ra = std::make_unique<Recorder>("a", log);
        auto rb = std::make_unique<Recorder>("b", log);
        Recorder rc("c", log);
        ra->listen(500);
        rb->listen(500);
        rc.listen(500);
        const auto& act = c.act;
        // ra and rb are captured by reference, so act can reset the owning pointers from inside
        // the handler.
        ra->action = [&](MessageData&) { act(ra, rb); };
        EXPECT_EQ(bus.sendMessage(message(500)), 1);
        EXPECT_EQ(log, c.expected);

        // The next send sees the list as the handler left it.
        ra->action = nullptr;
        log.clear();
        rb.reset();
        ra.reset();
        bus.unregisterHandler(500, &rc);
        // All three recorders are gone or unregistered, so 500 must have no subscribers left, and
        // the list the handler left holds no stale entry.
        EXPECT_EQ(bus.sendMessage(message(500)), -1);
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(MessageServiceTest, SubscriberAddedDuringASendIsCalledInThatSend)
{
    Recorder a("a", log);
    Recorder late("late", log);
    a.listen(500);
    // late subscribes from inside a's handler and is still called by the same send, after a.
    a.action = [&](MessageData&) { late.listen(500); };
    bus.sendMessage(message(500));
    EXPECT_EQ(log, (Log{"a:500:0", "late:500:0"}));
}

TEST_F(MessageServiceTest, NullPostIsNotQueued)
{
    Recorder r("r", log);
    r.listen(500);
    bus.postMessage(message(500, 1), false);
    // A null post returns -1 and leaves the queue as it was, so the pass delivers 2 then 1.
    EXPECT_EQ(bus.postMessage(nullptr, true), -1);
    bus.postMessage(message(500, 2), false);
    bus.processMessages();
    EXPECT_EQ(log, (Log{"r:500:2", "r:500:1"}));
}

TEST_F(MessageServiceTest, WakeCarriesTheWindowNamedBy1004)
{
    std::vector<QObject*> wakes;
    bus.setWakeFunction([&](QObject* w) { wakes.push_back(w); });
    auto* window = reinterpret_cast<QObject*>(0x1000);

    bus.postMessage(message(500), true);
    // WakeWindowMessage sets the window that the bus passes to the wake function.
    bus.sendMessage(std::make_shared<WakeWindowMessage>(window));
    EXPECT_EQ(bus.wakeWindow(), window);
    bus.postMessage(message(500), true);
    bus.postMessage(message(500), false);
    bus.sendMessage(message(MSG_WAKE_WINDOW)); // names no window
    bus.postMessage(message(500), true);

    // There is one wake per post with wake set, each carrying the window known then. The first has
    // none, the second has the window, and the third has none again after the plain
    // MSG_WAKE_WINDOW cleared it. The post without wake adds nothing.
    EXPECT_EQ(wakes, (std::vector<QObject*>{nullptr, window, nullptr}));
}

TEST_F(MessageServiceTest, SubclassFieldsReachTheHandler)
{
    std::string seen;
    struct Listener
    {
        std::string* seen;
        int onProgress(MessagePtr m)
        {
            // The queue keeps the subclass object, so the cast succeeds. totalCount 1234 arrives,
            // and doneCount, never set here, reads 0.
            auto p = std::dynamic_pointer_cast<BakeLightListenerMessage>(m);
            *seen = p ? std::to_string(p->totalCount) + "/" + std::to_string(p->doneCount) : "plain";
            return 1;
        }
    } listener{&seen};
    bus.subscribe(&listener, MSG_BAKE_TEXELS_ADDED, &Listener::onProgress);
    auto m = std::make_shared<BakeLightListenerMessage>(MSG_BAKE_TEXELS_ADDED);
    m->totalCount = 1234;
    bus.postMessage(m, true);
    bus.processMessages();
    EXPECT_EQ(seen, "1234/0");
}

TEST_F(MessageServiceTest, PostsFromEightThreadsAreDeliveredExactlyOnceOnTheUiThread)
{
    constexpr int threads = 8;
    constexpr int perThread = 5000;
    std::atomic<int> wakes{0};
    bus.setWakeFunction([&](QObject*) { wakes.fetch_add(1, std::memory_order_relaxed); });

    std::vector<int> seen;
    bool offThread = false;
    struct Sink
    {
        std::vector<int>* seen;
        bool* offThread;
        std::thread::id ui;
        int on(MessagePtr m)
        {
            // Flags any delivery on a thread other than the one that built the sink, which is the
            // test thread.
            if (std::this_thread::get_id() != ui)
                *offThread = true;
            seen->push_back(m->param);
            return 1;
        }
    } sink{&seen, &offThread, std::this_thread::get_id()};
    bus.subscribe(&sink, 800, &Sink::on);

    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([this, t] {
            for (int i = 0; i < perThread; ++i)
                bus.postMessage(message(800, t * perThread + i), true);
        });
    // This thread keeps processing while the 8 posters run. seen is touched only here and in the
    // handler, both on this thread.
    while (seen.size() < threads * perThread) {
        bus.processMessages();
        std::this_thread::yield();
    }
    for (auto& p : posters)
        p.join();
    bus.processMessages();

    EXPECT_FALSE(offThread);
    EXPECT_EQ(wakes.load(), threads * perThread);
    ASSERT_EQ(seen.size(), std::size_t(threads * perThread));
    // There are 8 * 5000 = 40000 posts, all with wake, so the wake function runs 40000 times. The
    // set being as large as seen proves no message arrived twice.
    EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), seen.size());
}

} // namespace
