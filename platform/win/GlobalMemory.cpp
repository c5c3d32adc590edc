#include "platform/win/GlobalMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// One slot per block. A handle packs the slot index and the slot's
// generation, so a freed handle no longer matches once its slot is reused.
struct Slot {
    void* data = nullptr;
    std::size_t size = 0;
    std::uint32_t generation = 0;
    int locks = 0;
    bool used = false;
};

class MovableMemoryTable {
public:
    HGLOBAL alloc(unsigned flags, std::size_t bytes)
    {
        void* data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1)
                                             : std::malloc(bytes ? bytes : 1);
        if (!data)
            return nullptr;
        std::lock_guard<std::mutex> guard(mMutex);
        std::uint32_t index;
        if (!mFree.empty()) {
            index = mFree.back();
            mFree.pop_back();
        } else {
            index = static_cast<std::uint32_t>(mSlots.size());
            mSlots.emplace_back();
        }
        Slot& slot = mSlots[index];
        slot.data = data;
        slot.size = bytes;
        slot.locks = 0;
        slot.used = true;
        ++slot.generation;
        ++mLive;
        return makeHandle(index, slot.generation);
    }

    HGLOBAL realloc(HGLOBAL block, std::size_t bytes, unsigned flags)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        Slot* slot = find(block);
        if (!slot || (slot->locks > 0 && bytes > slot->size))
            return nullptr;
        void* data = std::realloc(slot->data, bytes ? bytes : 1);
        if (!data)
            return nullptr;
        if ((flags & GMEM_ZEROINIT) && bytes > slot->size)
            std::memset(static_cast<char*>(data) + slot->size, 0, bytes - slot->size);
        slot->data = data;
        slot->size = bytes;
        return block;
    }

    void* lock(HGLOBAL block)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        Slot* slot = find(block);
        if (!slot)
            return nullptr;
        ++slot->locks;
        return slot->data;
    }

    bool unlock(HGLOBAL block)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        Slot* slot = find(block);
        if (!slot || slot->locks == 0)
            return false;
        return --slot->locks > 0;
    }

    HGLOBAL release(HGLOBAL block)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        Slot* slot = find(block);
        if (!slot)
            return block;
        std::free(slot->data);
        slot->data = nullptr;
        slot->size = 0;
        slot->locks = 0;
        slot->used = false;
        mFree.push_back(indexOf(block));
        --mLive;
        return nullptr;
    }

    std::size_t size(HGLOBAL block)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        Slot* slot = find(block);
        return slot ? slot->size : 0;
    }

    std::size_t live()
    {
        std::lock_guard<std::mutex> guard(mMutex);
        return mLive;
    }

private:
    static HGLOBAL makeHandle(std::uint32_t index, std::uint32_t generation)
    {
        const std::uint64_t value = (static_cast<std::uint64_t>(generation) << 32) | (index + 1u);
        return reinterpret_cast<HGLOBAL>(static_cast<std::uintptr_t>(value));
    }
    static std::uint32_t indexOf(HGLOBAL block)
    {
        const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
        return static_cast<std::uint32_t>(value & 0xffffffffu) - 1u;
    }
    Slot* find(HGLOBAL block)
    {
        const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
        const auto low = static_cast<std::uint32_t>(value & 0xffffffffu);
        if (low == 0 || low > mSlots.size())
            return nullptr;
        Slot& slot = mSlots[low - 1];
        if (!slot.used || slot.generation != static_cast<std::uint32_t>(value >> 32))
            return nullptr;
        return &slot;
    }

    std::mutex mMutex;
    std::vector<Slot> mSlots;
    std::vector<std::uint32_t> mFree;
    std::size_t mLive = 0;
};

MovableMemoryTable& table()
{
    static MovableMemoryTable instance;
    return instance;
}

} // namespace

HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes) { return table().alloc(flags, bytes); }
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, unsigned flags) { return table().realloc(block, bytes, flags); }
void* GlobalLock(HGLOBAL block) { return table().lock(block); }
bool GlobalUnlock(HGLOBAL block) { return table().unlock(block); }
HGLOBAL GlobalFree(HGLOBAL block) { return table().release(block); }
std::size_t GlobalSize(HGLOBAL block) { return table().size(block); }
std::size_t GlobalLiveBlocks() { return table().live(); }
