#pragma once
// Movable memory blocks: a handle names a block whose address is only valid
// between GlobalLock and GlobalUnlock, so the block may move when it grows.
// The handles index one process-wide table; stale or foreign handles are
// refused rather than dereferenced.

#include <cstddef>

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

constexpr unsigned GMEM_FIXED = 0x0000;
constexpr unsigned GMEM_MOVEABLE = 0x0002;
constexpr unsigned GMEM_ZEROINIT = 0x0040;
constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of the given size (zero-filled with GMEM_ZEROINIT); null when
// memory is short.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
// Resizes the block; bytes added are zeroed with GMEM_ZEROINIT. Returns the
// same handle, or null (block unchanged) when memory is short, the handle is
// unknown or the block is locked and would have to move.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, unsigned flags);
// The block's address, valid until the matching GlobalUnlock; null for an
// unknown handle.
void* GlobalLock(HGLOBAL block);
// Ends one lock; true while further locks remain.
bool GlobalUnlock(HGLOBAL block);
// Releases the block; null on success, the handle when it was unknown.
HGLOBAL GlobalFree(HGLOBAL block);
// The block's size in bytes; 0 for an unknown handle.
std::size_t GlobalSize(HGLOBAL block);
// Number of blocks alive (for leak checks).
std::size_t GlobalLiveBlocks();

// A block locked for one scope and seen as a T; false when the handle is
// unknown.
template <typename T>
class GlobalLocked {
public:
    explicit GlobalLocked(HGLOBAL block) : mBlock(block), mData(static_cast<T*>(GlobalLock(block))) {}
    ~GlobalLocked()
    {
        if (mData)
            GlobalUnlock(mBlock);
    }
    GlobalLocked(const GlobalLocked&) = delete;
    GlobalLocked& operator=(const GlobalLocked&) = delete;
    explicit operator bool() const { return mData != nullptr; }
    T* get() const { return mData; }
    T* operator->() const { return mData; }

private:
    HGLOBAL mBlock;
    T* mData;
};
