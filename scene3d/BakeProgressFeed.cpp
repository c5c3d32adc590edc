#include "scene3d/BakeProgressFeed.h"

#include "bus/MessageIds.h"

void BakeProgressFeed::start(int serial)
{
    std::lock_guard<std::mutex> lock(sendMutex_);
    serial_ = serial;
    added_ = 0;
    done_ = 0;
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

} // namespace

void BakeProgressFeed::addAdded(int n)
{
    added_ += n;
    if (timeToLook())
        maybeSend();
}

void BakeProgressFeed::addDone(int n)
{
    done_ += n;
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
    const long long done = done_.exchange(0);
    const long long added = added_.exchange(0);
    if (done == 0 && added == 0)
        return;
    ++batches_;
    if (done)
        post_(MSG_BAKE_TEXELS_DONE, static_cast<int>(done), serial_);
    if (added)
        post_(MSG_BAKE_TEXELS_ADDED, static_cast<int>(added), serial_);
}
