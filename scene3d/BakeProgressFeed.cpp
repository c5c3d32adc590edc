#include "scene3d/BakeProgressFeed.h"

#include "bus/MessageIds.h"

void BakeProgressFeed::start(int serial)
{
    std::lock_guard<std::mutex> lock(sendMutex_);
    serial_ = serial;
    batches_ = 0; // counted per bake
    for (Slot& s : slots_) {
        s.added = 0;
        s.done = 0;
    }
    lastSend_ = std::chrono::steady_clock::now();
}

namespace {

// Workers count once per texel: the clock and the send lock are looked at
// only on every 64th count of a thread (the counts themselves always add up).
bool timeToLook()
{
    thread_local unsigned calls = 0;
    return (++calls & 63u) == 0;
}

// Threads take the slots in turn; the bake starts fresh workers for every
// pass, so turns keep neighbouring workers apart.
std::atomic<unsigned> nextSlot{0};

} // namespace

BakeProgressFeed::Slot& BakeProgressFeed::slot()
{
    thread_local const unsigned mine = nextSlot.fetch_add(1, std::memory_order_relaxed) % kSlots;
    return slots_[mine];
}

void BakeProgressFeed::addAdded(int n)
{
    slot().added += n;
    if (timeToLook())
        maybeSend();
}

void BakeProgressFeed::addDone(int n)
{
    slot().done += n;
    if (timeToLook())
        maybeSend();
}

void BakeProgressFeed::maybeSend()
{
    // Workers that find the lock taken leave their counts for the next batch.
    std::unique_lock<std::mutex> lock(sendMutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastSend_ < interval_)
        return;
    lastSend_ = now;
    sendBatch();
}

void BakeProgressFeed::flush()
{
    std::lock_guard<std::mutex> lock(sendMutex_);
    lastSend_ = std::chrono::steady_clock::now();
    sendBatch();
}

void BakeProgressFeed::sendBatch()
{
    // Done before added, so no batch counts texels done whose addition it
    // misses; a count that lands in a slot after it was taken goes with the
    // next batch.
    long long done = 0, added = 0;
    for (Slot& s : slots_)
        done += s.done.exchange(0);
    for (Slot& s : slots_)
        added += s.added.exchange(0);
    if (done == 0 && added == 0)
        return;
    ++batches_;
    if (done)
        post_(MSG_BAKE_TEXELS_DONE, static_cast<int>(done), serial_);
    if (added)
        post_(MSG_BAKE_TEXELS_ADDED, static_cast<int>(added), serial_);
}
