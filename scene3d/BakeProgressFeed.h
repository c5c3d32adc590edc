#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

// Gathers the baker's per-texel progress calls from all its threads and
// passes the counts on in batches: at most one batch per interval, and one
// more on flush (before the end of the bake is announced). Each batch goes
// out as texels done (1007) then texels added (1009), with the bake's serial.
class BakeProgressFeed
{
public:
    // Sends one count: message id, count, serial. Called on the baker's threads.
    using Post = std::function<void(int id, int count, int serial)>;

    explicit BakeProgressFeed(Post post, std::chrono::milliseconds interval = std::chrono::milliseconds(50))
        : post_(std::move(post)), interval_(interval)
    {
    }

    // A new bake: pending counts are dropped.
    void start(int serial);
    void addAdded(int n);
    void addDone(int n);
    // Sends what has gathered since the last batch.
    void flush();
    int serial() const { return serial_.load(); }
    long long batches() const { return batches_.load(); }

private:
    // Each thread counts in a slot of its own (a cache line apart from the
    // others), so the workers' per-texel counts do not fight over one line;
    // a batch sums the slots.
    struct alignas(64) Slot {
        std::atomic<long long> added{0}, done{0};
    };
    static constexpr unsigned kSlots = 16;
    Slot& slot();

    void maybeSend();
    // With the send lock held.
    void sendBatch();

    Post post_;
    std::chrono::milliseconds interval_;
    Slot slots_[kSlots];
    std::atomic<int> serial_{0};
    std::atomic<long long> batches_{0};
    std::mutex sendMutex_;
    std::chrono::steady_clock::time_point lastSend_{};
};
