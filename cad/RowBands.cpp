/*
 * Runs a row range split into bands on a process-wide pool of up to three helper threads plus the
 * caller. A job is published under the mutex with a bumped generation; woken helpers and the
 * caller then claim band numbers from one atomic counter, so each band runs once, and the thread
 * finishing the last band knows it. The caller waits on done_ until every band is counted, then
 * withdraws the job.
 */
#include "cad/RowBands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace VorIRI {

namespace {

struct Job {
    int top = 0;
    int bottom = 0;
    int bands = 0;
    const std::function<void(int, int)>* work = nullptr;
    std::atomic<int> next{0};
    std::atomic<int> finished{0};

    // Does bands until none is left; true when this call finished the last.
    bool doSome()
    {
        bool last = false;
        // The 64-bit row count keeps rows * (b + 1) from overflowing int. Rows 0 to 10 in 3 bands
        // split as 0-3, 3-6 and 6-10.
        const std::int64_t rows = bottom - top;
        for (int b = next.fetch_add(1); b < bands; b = next.fetch_add(1)) {
            const int from = top + static_cast<int>(rows * b / bands);
            const int to = top + static_cast<int>(rows * (b + 1) / bands);
            // With more bands than rows some bands are empty; they are skipped but still counted.
            if (from < to)
                (*work)(from, to);
            // The thread whose increment reaches the band count finished the last band.
            last = finished.fetch_add(1) + 1 == bands;
        }
        return last;
    }
};

class Pool {
public:
    static Pool& instance()
    {
        // Created on first use, with its threads started then.
        static Pool pool;
        return pool;
    }

    int helpers() const { return static_cast<int>(threads_.size()); }

    void run(const std::shared_ptr<Job>& job)
    {
        // With no helpers the caller does every band itself.
        if (!threads_.empty()) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                job_ = job;
                // Bumping the generation lets a helper tell a new job from a spurious wake.
                ++generation_;
            }
            wake_.notify_all();
        }
        job->doSome();
        std::unique_lock<std::mutex> lock(mutex_);
        // Helpers notify under the same mutex, so a notify cannot slip between this check and the
        // wait.
        done_.wait(lock, [&] { return job->finished.load() == job->bands; });
        // A helper that wakes only now finds no job, or one with no band
        // left. (Callers on other threads at the same time each finish their
        // own job, helped or not.)
        if (job_ == job)
            job_.reset();
    }

private:
    Pool()
    {
        const unsigned cores = std::thread::hardware_concurrency();
        // One thread per core beyond the caller, at most 3: 8 cores give 3, 2 give 1, and 1 or an
        // unknown count (0) give none.
        const unsigned helpers = cores > 1 ? std::min(cores - 1, 3u) : 0u;
        for (unsigned i = 0; i < helpers; ++i)
            threads_.emplace_back([this] { work(); });
    }

    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    void work()
    {
        std::uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_)
                    return;
                seen = generation_;
                job = job_;
            }
            // Only the helper that finished the last band notifies; when the caller finished it,
            // its own wait check passes at once.
            if (job && job->doSome()) {
                std::lock_guard<std::mutex> lock(mutex_);
                done_.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::shared_ptr<Job> job_;
    std::uint64_t generation_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

} // namespace

int RowBands::helpers()
{
    return Pool::instance().helpers();
}

void RowBands::run(int top, int bottom, int bands, const std::function<void(int, int)>& work)
{
    // An empty range or no bands never calls work.
    if (bottom <= top || bands <= 0)
        return;
    // A single band runs on the calling thread without the pool.
    if (bands == 1) {
        work(top, bottom);
        return;
    }
    auto job = std::make_shared<Job>();
    job->top = top;
    job->bottom = bottom;
    job->bands = bands;
    // The job points at the caller's function; run returns only after every band has finished with
    // it.
    job->work = &work;
    Pool::instance().run(job);
}

} // namespace VorIRI
