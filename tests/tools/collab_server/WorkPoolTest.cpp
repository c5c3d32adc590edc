// The hashing pool: keys (source addresses) take turns, each key's jobs keep
// their order, and the queues are bounded per key and in total.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/collab_server/WorkPool.h"

using collab_server::WorkPool;

namespace {

/// Holds the pool's one thread in a first job until released, so that what
/// is submitted meanwhile queues up; records the order jobs ran in.
class HeldPool {
public:
    // The constructor submits a "gate" job and blocks until the pool's single thread has started
    // it, so every later add waits in a queue instead of running at once.
    explicit HeldPool(WorkPool::Limits limits = {256, 1024}) : pool(1, limits)
    {
        // The gate reports that it started, then waits on the same condition variable until
        // release() sets released_, which keeps the pool's only worker busy.
        pool.submit("gate", [this] {
            std::unique_lock<std::mutex> lock(mutex_);
            started_ = true;
            wake_.notify_all();
            wake_.wait(lock, [this] { return released_; });
        });
        std::unique_lock<std::mutex> lock(mutex_);
        // Without this wait, the tests' adds could queue up ahead of the gate job, which would
        // change both the run order and waiting().
        wake_.wait(lock, [this] { return started_; });
    }
    // Release comes before stop because stop waits for the running job (test three relies on
    // this), and the gate only ends once released_ is set.
    ~HeldPool()
    {
        release();
        pool.stop();
    }

    bool add(const std::string& key, const std::string& name)
    {
        // Each job records its name under the mutex and wakes waitFor. The name is captured by
        // value because the job runs after add has returned.
        return pool.submit(key, [this, name] {
            std::lock_guard<std::mutex> lock(mutex_);
            ran_.push_back(name);
            wake_.notify_all();
        });
    }
    // Calling this twice is harmless: the tests release explicitly, and the destructor releases
    // again.
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }
    // Waits at most 30 s for n names, then returns a copy either way, so a stuck pool shows up as
    // a wrong vector rather than a hang.
    std::vector<std::string> waitFor(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, std::chrono::seconds(30), [&] { return ran_.size() >= n; });
        return ran_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool started_ = false, released_ = false;
    std::vector<std::string> ran_;

public:
    WorkPool pool; // last: its thread stops before the members it uses go
};

} // namespace

TEST(WorkPool, KeysTakeTurnsAndEachKeepsItsOrder)
{
    HeldPool held;
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(held.add("10.0.0.66", "a" + std::to_string(i)));
    ASSERT_TRUE(held.add("10.0.0.7", "b1"));
    ASSERT_TRUE(held.add("10.0.0.8", "c1"));
    ASSERT_TRUE(held.add("10.0.0.7", "b2"));
    // Eight queued jobs: the gate is already running, so it is not counted as waiting.
    EXPECT_EQ(held.pool.waiting(), 8u);
    held.release();
    // Keys take turns in order of first arrival. Round one gives a1 b1 c1, round two a2 b2 (c is
    // empty), and then only a is left: a3 a4 a5.
    EXPECT_EQ(held.waitFor(8), (std::vector<std::string>{"a1", "b1", "c1", "a2", "b2", "a3", "a4", "a5"}))
        << "one address's queue delays another's job by one job per address ahead of it";
}

TEST(WorkPool, QueuesAreBoundedPerKeyAndInTotal)
{
    WorkPool::Limits limits;
    limits.perKey = 2;
    limits.total = 3;
    HeldPool held(limits);
    EXPECT_TRUE(held.add("a", "a1"));
    EXPECT_TRUE(held.add("a", "a2"));
    // perKey is 2 and key a already holds a1 and a2, so a3 is refused.
    EXPECT_FALSE(held.add("a", "a3")) << "over its key's bound";
    EXPECT_TRUE(held.add("b", "b1"));
    // a1, a2 and b1 fill the total of 3; the running gate does not count toward it.
    EXPECT_FALSE(held.add("c", "c1")) << "over the total";
    held.release();
    // The turns alternate between key a and key b: a1, b1, a2.
    EXPECT_EQ(held.waitFor(3), (std::vector<std::string>{"a1", "b1", "a2"}));
    // All three jobs have been taken, so the queues are empty and c fits.
    EXPECT_TRUE(held.add("c", "c2")) << "room again once taken";
    EXPECT_EQ(held.waitFor(4).back(), "c2");
}

TEST(WorkPool, StopDropsWhatWaitsAndRefusesMore)
{
    std::atomic<int> ran{0};
    HeldPool held;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(held.pool.submit("a", [&ran] { ++ran; }));
    std::thread stopper([&held] { held.pool.stop(); }); // waits for the running job
    // Spin until stop has emptied the queue, and only then release the gate, so none of the three
    // jobs can start before stop drops them.
    while (held.pool.waiting() != 0)
        std::this_thread::yield();
    held.release();
    stopper.join();
    EXPECT_EQ(ran.load(), 0) << "jobs not yet started are dropped";
    EXPECT_FALSE(held.pool.submit("a", [&ran] { ++ran; }));

    // A pool built with no threads runs each submitted job on the caller's thread before submit
    // returns.
    WorkPool inline_;
    int here = 0;
    EXPECT_TRUE(inline_.submit("a", [&here] { ++here; }));
    EXPECT_EQ(here, 1) << "without threads a job runs at once";
}
