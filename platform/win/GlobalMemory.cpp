#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace {

// One slot per block. A handle packs the slot index and the slot's
// generation, so a freed handle no longer matches once its slot is reused.
// Slots live in pages that never move once made, so that locking and
// unlocking (by far the most frequent calls) find their slot without the
// table's mutex; making, resizing and freeing blocks take it.
struct Slot {
    std::atomic<void*> data{nullptr};
    std::atomic<std::size_t> size{0};
    std::atomic<std::uint32_t> generation{0};
    std::atomic<int> locks{0};
    std::atomic<bool> used{false};
    std::atomic<std::size_t> mapped{0};   // bytes mapped for a large block; 0: from the heap
};

// Large blocks (a drawing's record lists) are mappings of their own, aligned
// to and asked to be backed by 2 MB pages: filling one then costs a page
// fault per 2 MB instead of one per 4 KB, and growing it moves its pages
// instead of copying them.
constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kMappedFrom = kLargePage;

// A fresh (zero-filled) mapping of at least bytes; null when none is had.
void* mapLarge(std::size_t bytes, std::size_t& mapped)
{
    if (bytes > SIZE_MAX / 2)
        return nullptr;
    const std::size_t size = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    const std::size_t span = size + kLargePage;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (start + span > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), start + span - aligned - size);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);   // a hint: refused, small pages serve
    mapped = size;
    return reinterpret_cast<void*>(aligned);
}

constexpr std::uint32_t kPageBits = 12;
constexpr std::uint32_t kPageSlots = 1u << kPageBits;
constexpr std::uint32_t kMaxPages = 1u << 12;   // 16 Mi blocks alive at most

class MovableMemoryTable {
public:
    HGLOBAL alloc(unsigned flags, std::size_t bytes)
    {
        std::size_t mapped = 0;
        void* data = bytes >= kMappedFrom ? mapLarge(bytes, mapped)
                     : (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1)
                                               : std::malloc(bytes ? bytes : 1);
        if (!data)
            return nullptr;
        std::lock_guard<std::mutex> guard(mMutex);
        std::uint32_t index;
        if (!mFree.empty()) {
            index = mFree.back();
            mFree.pop_back();
        } else {
            index = mSlotCount;
            const std::uint32_t page = index >> kPageBits;
            if (page >= kMaxPages) {
                releaseData(data, mapped);
                return nullptr;
            }
            if (!mPages[page].load(std::memory_order_relaxed)) {
                Slot* slots = new (std::nothrow) Slot[kPageSlots];
                if (!slots) {
                    releaseData(data, mapped);
                    return nullptr;
                }
                mPages[page].store(slots, std::memory_order_release);
            }
            ++mSlotCount;
        }
        Slot& slot = slotAt(index);
        slot.data.store(data);
        slot.size.store(bytes);
        slot.mapped.store(mapped);
        slot.locks.store(0);
        const std::uint32_t generation = slot.generation.load() + 1;
        slot.generation.store(generation);
        slot.used.store(true);
        ++mLive;
        return makeHandle(index, generation);
    }

    HGLOBAL realloc(HGLOBAL block, std::size_t bytes, unsigned flags)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        Slot* slot = find(block);
        const std::size_t size = slot ? slot->size.load() : 0;
        if (!slot || (slot->locks.load() > 0 && bytes > size))
            return nullptr;
        void* const old = slot->data.load();
        const std::size_t oldMapped = slot->mapped.load();
        std::size_t mapped = oldMapped;
        // Bytes from size up to here may hold earlier contents (a block
        // that shrank); above it the memory is fresh.
        std::size_t dirty = bytes;
        void* data = nullptr;
        if (oldMapped && bytes <= oldMapped) {
            data = old;
        } else if (oldMapped) {
            data = mapLarge(bytes, mapped);
            if (!data)
                return nullptr;
            // The pages move to the new place as they are.
            if (mremap(old, oldMapped, oldMapped, MREMAP_MAYMOVE | MREMAP_FIXED, data) == MAP_FAILED) {
                std::memcpy(data, old, size);
                munmap(old, oldMapped);
            }
            dirty = oldMapped;
        } else if (bytes >= kMappedFrom) {
            data = mapLarge(bytes, mapped);
            if (!data)
                return nullptr;
            std::memcpy(data, old, size);
            std::free(old);
            dirty = size;
        } else {
            data = std::realloc(old, bytes ? bytes : 1);
            if (!data)
                return nullptr;
        }
        if ((flags & GMEM_ZEROINIT) && std::min(bytes, dirty) > size)
            std::memset(static_cast<char*>(data) + size, 0, std::min(bytes, dirty) - size);
        slot->data.store(data);
        slot->size.store(bytes);
        slot->mapped.store(mapped);
        return block;
    }

    void* lock(HGLOBAL block)
    {
        Slot* slot = find(block);
        if (!slot)
            return nullptr;
        slot->locks.fetch_add(1);
        return slot->data.load();
    }

    bool unlock(HGLOBAL block)
    {
        Slot* slot = find(block);
        if (!slot)
            return false;
        int locks = slot->locks.load();
        while (locks > 0 && !slot->locks.compare_exchange_weak(locks, locks - 1)) {
        }
        return locks > 1;
    }

    HGLOBAL release(HGLOBAL block)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        Slot* slot = find(block);
        if (!slot)
            return block;
        slot->used.store(false);
        releaseData(slot->data.load(), slot->mapped.load());
        slot->data.store(nullptr);
        slot->size.store(0);
        slot->mapped.store(0);
        slot->locks.store(0);
        mFree.push_back(indexOf(block));
        --mLive;
        return nullptr;
    }

    std::size_t size(HGLOBAL block)
    {
        Slot* slot = find(block);
        return slot ? slot->size.load() : 0;
    }

    std::size_t live()
    {
        std::lock_guard<std::mutex> guard(mMutex);
        return mLive;
    }

private:
    static void releaseData(void* data, std::size_t mapped)
    {
        if (mapped)
            munmap(data, mapped);
        else
            std::free(data);
    }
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
    Slot& slotAt(std::uint32_t index)
    {
        return mPages[index >> kPageBits].load(std::memory_order_acquire)[index & (kPageSlots - 1)];
    }
    Slot* find(HGLOBAL block)
    {
        const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
        const auto low = static_cast<std::uint32_t>(value & 0xffffffffu);
        if (low == 0 || (low - 1) >> kPageBits >= kMaxPages)
            return nullptr;
        Slot* page = mPages[(low - 1) >> kPageBits].load(std::memory_order_acquire);
        if (!page)
            return nullptr;
        Slot& slot = page[(low - 1) & (kPageSlots - 1)];
        if (!slot.used.load() || slot.generation.load() != static_cast<std::uint32_t>(value >> 32))
            return nullptr;
        return &slot;
    }

    std::mutex mMutex;
    std::atomic<Slot*> mPages[kMaxPages] = {};
    std::uint32_t mSlotCount = 0;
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
