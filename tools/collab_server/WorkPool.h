#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace collab_server {

/// A few threads for slow work (password hashing) that must not hold up the
/// network thread. Each job is queued under a key (the source address it
/// came from): the jobs of one key run in submission order, and the keys
/// with work take turns, so a key with many jobs delays another key's job by
/// at most one job per key ahead of it. The queues are bounded per key and in
/// total; a job beyond either is refused. With no threads a job runs at once
/// on the caller's thread (tests, fuzzing).
class WorkPool {
public:
    struct Limits {
        /// Jobs waiting under one key.
        std::size_t perKey = 256;
        /// Jobs waiting under all keys together.
        std::size_t total = 1024;
    };

    explicit WorkPool(std::size_t threads = 0);
    WorkPool(std::size_t threads, Limits limits);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    /// Queues `job` under `key`; false (the job dropped, never run) when that
    /// key's queue or the pool is full, or the pool is stopping.
    bool submit(const std::string& key, std::function<void()> job);
    bool submit(std::function<void()> job) { return submit(std::string(), std::move(job)); }
    /// Drops the jobs not yet started and waits for the running ones.
    void stop();
    std::size_t threads() const { return threads_.size(); }
    /// Jobs waiting (not yet started).
    std::size_t waiting() const;

private:
    void work();

    Limits limits_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, std::deque<std::function<void()>>> queues_;
    // Keys with waiting jobs, in the order they take their turns.
    std::deque<std::string> turns_;
    std::size_t waiting_ = 0;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

} // namespace collab_server
