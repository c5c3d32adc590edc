/*
 * Runs jobs on worker threads, queued per key and served in turns so one key's backlog does not
 * hold up others. submit queues within a total and a per-key limit; workers take the oldest job of
 * the key at the front of the turns; stop drops queued jobs and joins the threads.
 */
#include "tools/collab_server/WorkPool.h"

namespace collab_server {

WorkPool::WorkPool(std::size_t threads) : WorkPool(threads, Limits()) {}

WorkPool::WorkPool(std::size_t threads, Limits limits) : limits_(limits)
{
    for (std::size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] { work(); });
}

WorkPool::~WorkPool()
{
    stop();
}

bool WorkPool::submit(const std::string& key, std::function<void()> job)
{
    // With no threads the job runs at once on the caller's thread, with no limits checked.
    if (threads_.empty()) {
        job();
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || waiting_ >= limits_.total)
            return false;
        auto& queue = queues_[key];
        if (queue.size() >= limits_.perKey)
            return false;
        // A key joins the turns only when its queue was empty, so it appears there at most once.
        if (queue.empty())
            turns_.push_back(key);
        queue.push_back(std::move(job));
        ++waiting_;
    }
    wake_.notify_one();
    return true;
}

void WorkPool::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Queued jobs are discarded unrun; a job a worker already holds finishes before join
        // returns.
        queues_.clear();
        turns_.clear();
        waiting_ = 0;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        if (t.joinable())
            t.join();
}

std::size_t WorkPool::waiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

void WorkPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !turns_.empty(); });
            if (stopping_)
                return;
            // The key whose turn it is gives its oldest job and goes to the
            // back of the turns while it has more.
            const std::string key = std::move(turns_.front());
            turns_.pop_front();
            auto it = queues_.find(key);
            job = std::move(it->second.front());
            it->second.pop_front();
            --waiting_;
            if (it->second.empty())
                queues_.erase(it);
            else
                turns_.push_back(key);
        }
        job();
    }
}

} // namespace collab_server
