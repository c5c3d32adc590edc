#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace collab_server {

/// A few threads for slow work (password hashing) that must not hold up the
/// network thread. Jobs run in submission order as threads come free; with no
/// threads a job runs at once on the caller's thread (tests, fuzzing).
class WorkPool {
public:
    explicit WorkPool(std::size_t threads = 0);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    void submit(std::function<void()> job);
    /// Drops the jobs not yet started and waits for the running ones.
    void stop();
    std::size_t threads() const { return threads_.size(); }

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

} // namespace collab_server
