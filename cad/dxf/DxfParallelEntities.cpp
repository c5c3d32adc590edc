// A large ENTITIES section read in parallel stretches, stored in file order.

#include "cad/dxf/DrawingLoaderParts.h"
#include "cad/dxf/DrawingStore.h"

#include "cad/dxf/DxfLoadListener.h"
#include "cad/dxf/DxfReader.h"
#include "cad/dxf/DxfText.h"
#include "platform/win/RegularFile.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
namespace CADIO {
namespace loader {

namespace {

// The ENTITIES section of a large file is read by several threads, each a
// stretch between two record starts (found by looking for a "0" line before
// an entity name), into staged records that this thread then stores in file
// order, exactly as one reading would. A stretch counts only when the
// reading of the one before it stopped exactly at its start, between two
// records and still in the section; at the first that does not, the staged
// rest is dropped and the one reading goes on from where the last counted
// stretch stopped.
std::atomic<std::uint64_t> gChunkForTests{0};

constexpr std::uint64_t kParallelFrom = 512 * 1024;

struct Chunk {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::vector<char> names;       // record names met, for the listener
    std::vector<char> records;     // entities in list form (appendPrepared)
    std::vector<char> side;        // names INSERTs and DIMENSIONs resolve here
    std::vector<std::uint64_t> special;   // where in records those INSERTs and DIMENSIONs are
    detail::ReaderStop stopped{};  // where the stretch's reading stopped
    bool exact = false;            // stopped at end, between records, in the section
    bool failed = false;           // out of memory: nothing of it counts
    bool done = false;
};

constexpr std::size_t align8(std::size_t n) { return (n + 7u) & ~std::size_t(7u); }

void putText(std::vector<char>& out, const char* text)
{
    const std::size_t length = std::strlen(text);
    const auto n = static_cast<std::uint16_t>(length);
    const std::size_t at = out.size();
    out.resize(at + sizeof n + length);
    std::memcpy(out.data() + at, &n, sizeof n);
    std::memcpy(out.data() + at + sizeof n, text, length);
}

void getText(const char*& p, char* text)
{
    std::uint16_t n = 0;
    std::memcpy(&n, p, sizeof n);
    std::memcpy(text, p + sizeof n, n);
    text[n] = '\0';
    p += sizeof n + n;
}

class NameRecorder : public DxfLoadListener {
public:
    explicit NameRecorder(std::vector<char>& out) : mOut(out) {}
    void onEntityName(const char* name) override { putText(mOut, name); }

private:
    std::vector<char>& mOut;
};

// The table names of an entity are resolved where it is read: the tables
// are complete before ENTITIES and nothing changes them while it is read.
struct TableNames {
    NameCache layers;
    NameCache lineTypes;
    NameCache textStyles;
};

void stage(Chunk& chunk, tag_ENTITYREAD& e, TableNames& names, tag_DRAWING* d, const BlockIndex& blocks)
{
    e.header.layerId = names.layers.find(d, TAB_LAYER, e.layerName);
    e.header.lineTypeId = names.lineTypes.find(d, TAB_LTYPE, e.lineTypeName);
    if (e.header.type == ENT_TEXT)
        e.data.text.styleId = names.textStyles.find(d, TAB_STYLE, e.styleName);
    // A block stored before the section is the one the storing would find;
    // any other is looked for there.
    if (e.header.type == ENT_INSERT)
        e.data.insert.blockId = blocks.known(e.blockName);
    const std::size_t size = entityDataSize(e.header.type);
    const std::size_t at = chunk.records.size();
    chunk.records.resize(at + align8(sizeof e.header + size));
    std::memcpy(chunk.records.data() + at, &e.header, sizeof e.header);
    std::memcpy(chunk.records.data() + at + sizeof e.header, &e.data, size);
    if (e.header.type == ENT_INSERT) {
        if (!e.data.insert.blockId) {
            chunk.special.push_back(at);
            putText(chunk.side, e.blockName);
        }
    } else if (e.header.type == ENT_DIMENSION) {
        chunk.special.push_back(at);
        putText(chunk.side, e.layerName);
        putText(chunk.side, e.lineTypeName);
        putText(chunk.side, e.styleName);
        putText(chunk.side, e.blockName);
    }
}

// Frees the vertex blocks of staged entities that will not be stored.
void dropStaged(const Chunk& chunk)
{
    for (std::size_t at = 0; at < chunk.records.size();) {
        tag_ENTITYHEADER header;
        std::memcpy(&header, chunk.records.data() + at, sizeof header);
        if (header.type == ENT_POLYLINE) {
            tag_POLYLINE poly;
            std::memcpy(&poly, chunk.records.data() + at + sizeof header, sizeof poly);
            if (poly.vertices)
                GlobalFree(poly.vertices);
        }
        at += align8(sizeof header + entityDataSize(header.type));
    }
}

// What a reading thread keeps from one stretch to the next.
// Any part it could not make leaves its stretches failed.
struct ChunkReader {
    ChunkReader()
        : reader(detail::forkReader()), record(new (std::nothrow) tag_ENTITYREAD),
          tables(new (std::nothrow) TableNames)
    {
    }
    ~ChunkReader() { detail::freeForkedReader(reader); }
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;
    tag_READER* reader;
    std::unique_ptr<tag_ENTITYREAD> record;
    std::unique_ptr<TableNames> tables;
};

void readChunk(const tag_READER* from, ChunkReader& own, tag_DRAWING* d, const BlockIndex& blocks, Chunk& chunk,
               bool names)
{
    tag_READER* r = own.reader;
    if (!r || !own.record || !own.tables) {
        chunk.failed = true;
        return;
    }
    detail::restartReader(r, from, chunk.start);
    r->stopAt = chunk.end;
    NameRecorder recorder(chunk.names);
    r->listener = names ? &recorder : nullptr;
    tag_ENTITYREAD* record = own.record.get();
    try {
        while (r->position < chunk.end) {
            if (!detail::readEntity(r, record))
                break;   // the section's end, a pair that is no record, or the part's end
            if (record->header.type == ENT_POLYLINE) {
                int count = 0;
                record->data.polyline.vertices = detail::takeVertices(r, &count);
                record->data.polyline.count = count;
                try {
                    stage(chunk, *record, *own.tables, d, blocks);
                } catch (...) {
                    if (record->data.polyline.vertices)
                        GlobalFree(record->data.polyline.vertices);
                    throw;
                }
            } else {
                stage(chunk, *record, *own.tables, d, blocks);
            }
            if (r->section != SEC_ENTITIES)
                break;
        }
    } catch (...) {
        // Out of memory: nothing of the stretch is stored.
        chunk.failed = true;
    }
    r->listener = nullptr;
    r->stopAt = 0;
    chunk.stopped = detail::readerStop(r);
    chunk.exact = !chunk.failed && r->section == SEC_ENTITIES && r->position == chunk.end;
}

void storeChunk(LoadContext& c, Chunk& chunk, tag_ENTITYREAD& e)
{
    char text[kValueLineSize];   // a record name is a whole value line
    if (c.listener)
        for (const char* p = chunk.names.data(); p < chunk.names.data() + chunk.names.size();) {
            getText(p, text);
            c.listener->onEntityName(text);
        }
    tag_DRAWING* d = c.drawing;
    const char* side = chunk.side.data();
    char* const records = chunk.records.data();
    const std::size_t bytes = chunk.records.size();
    // Runs of records that need nothing more go to the store in one move;
    // only the records noted while reading are looked at here (the others
    // were written by another thread and are not in this one's cache).
    std::size_t run = 0;
    for (const std::uint64_t offset : chunk.special) {
        const auto at = static_cast<std::size_t>(offset);
        tag_ENTITYHEADER header;
        std::memcpy(&header, records + at, sizeof header);
        const std::size_t size = entityDataSize(header.type);
        const std::size_t length = align8(sizeof header + size);
        if (header.type == ENT_INSERT) {
            tag_INSERT insert;
            std::memcpy(&insert, records + at + sizeof header, sizeof insert);
            getText(side, text);
            insert.blockId = c.blocks.find(d, text);
            if (insert.blockId) {
                std::memcpy(records + at + sizeof header, &insert, sizeof insert);
                continue;
            }
        }
        // An INSERT whose block is not stored is dropped; a DIMENSION is
        // stored the one way (it may add a block).
        detail::appendPrepared(d, records + run, at - run);
        if (header.type == ENT_DIMENSION) {
            e.header = header;
            std::memcpy(&e.data, records + at + sizeof header, size);
            getText(side, e.layerName);
            getText(side, e.lineTypeName);
            getText(side, e.styleName);
            getText(side, e.blockName);
            storeEntity(c, 0, e, nullptr, 0);
        }
        run = at + length;
    }
    detail::appendPrepared(d, records + run, bytes - run);
}

// Makes the pages of [data, data + size) present (a hint: errors ignored).
void prefault(void* data, std::size_t size)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

// While the stretches are read, the pages the top-level list will fill
// next are made present by the reading threads (the kernel then makes them
// in one call each, not at one fault per page on the storing thread). The
// list does not move while they do: it grows only under the writer lock.
class ListPages {
public:
    explicit ListPages(tag_ENTITYLIST& list) : mList(list), mBase(list.used), mFrom(list.used) {}

    // Where the records read in parallel start.
    std::uint64_t base() const { return mBase; }

    // Makes [mFrom, to) present, as far as the list's capacity goes.
    void prefault(std::uint64_t to)
    {
        std::shared_lock<std::shared_mutex> lock(mMoving);
        std::uint64_t from;
        {
            std::lock_guard<std::mutex> guard(mRange);
            if (to <= mFrom)
                return;
            from = mFrom;
            mFrom = to;
        }
        to = std::min(to, mList.capacity);
        auto* base = static_cast<char*>(GlobalLock(mList.records));
        if (!base)
            return;
        if (from < to)
            loader::prefault(base + from, static_cast<std::size_t>(to - from));
        GlobalUnlock(mList.records);
    }

    // Room for bytes more records, grown while no thread touches the list.
    void reserve(std::uint64_t bytes)
    {
        if (mList.used + bytes < mList.capacity)
            return;
        std::unique_lock<std::shared_mutex> lock(mMoving);
        const std::uint64_t capacity = std::max(mList.used + bytes + 1, mList.capacity * 2);
        if (HGLOBAL grown = GlobalReAlloc(mList.records, capacity, GMEM_MOVEABLE)) {
            mList.records = grown;
            mList.capacity = capacity;
        }
    }

private:
    tag_ENTITYLIST& mList;
    std::shared_mutex mMoving;
    std::mutex mRange;
    const std::uint64_t mBase;
    std::uint64_t mFrom;
};

// The reading threads of one ENTITIES section, made when it starts (only a
// section worth splitting has them). This thread makes the first, which
// makes the others while this one plans the stretches; they end when the
// section is read or the load ends.
class EntityThreads {
public:
    explicit EntityThreads(unsigned workers) : mWanted(workers)
    {
        try {
            mRest.reserve(workers);
            mFirst = std::thread([this] {
                makeRest();
                work();
            });
        } catch (...) {
            // No thread (or fewer): those that run do the work.
        }
    }
    ~EntityThreads() { finish(); }
    EntityThreads(const EntityThreads&) = delete;
    EntityThreads& operator=(const EntityThreads&) = delete;

    bool started() const { return mFirst.joinable(); }
    // The threads the stretches are planned for.
    unsigned count() const { return mWanted; }

    // Reads what it can of the ENTITIES section in parallel stretches of
    // about step bytes, stores it, and leaves the reader where that reading
    // stopped.
    void read(LoadContext& c, tag_READER* r, tag_ENTITYREAD& e, std::uint64_t step);

private:
    void makeRest()
    {
        for (unsigned i = 1; i < mWanted; ++i) {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mQuit)
                return;
            try {
                mRest.emplace_back([this] { work(); });
            } catch (...) {
                return;   // fewer threads
            }
        }
    }
    void work();
    // Reads the next stretch no thread has taken; false when none is left.
    bool readNext(ChunkReader& own);
    void finish()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mQuit = true;
        }
        mChanged.notify_all();
        // The first makes the others: once it is done, they are all made.
        if (mFirst.joinable())
            mFirst.join();
        for (std::thread& t : mRest)
            t.join();
        mRest.clear();
    }

    const unsigned mWanted;
    std::thread mFirst;
    std::vector<std::thread> mRest;
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mGo = false;
    bool mQuit = false;
    // The plan: set before mGo, read-only while the threads run.
    const tag_READER* mFrom = nullptr;
    tag_DRAWING* mDrawing = nullptr;
    BlockIndex mBlocks;                         // the blocks stored before the section
    bool mNames = false;
    std::vector<Chunk> mChunks;
    std::unique_ptr<ListPages> mPages;
    // Shared while they run.
    std::vector<std::vector<char>> mSpare;      // record buffers free for a stretch
    std::size_t mSpareBytes = 0;                // the size of one
    std::size_t mParsed = 0;                    // stretches read, counted from the first
    std::uint64_t mParsedBytes = 0;             // their records' bytes
    std::atomic<std::size_t> mNext{0};
    std::atomic<bool> mStop{false};
};

void EntityThreads::work()
{
    ChunkReader own;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [&] { return mGo || mQuit; });
        if (!mGo)
            return;
    }
    while (readNext(own)) {
    }
}

bool EntityThreads::readNext(ChunkReader& own)
{
    std::size_t i = 0;
    if (mStop.load() || (i = mNext.fetch_add(1)) >= mChunks.size())
        return false;
    Chunk& chunk = mChunks[i];
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mSpare.empty()) {
            chunk.records = std::move(mSpare.back());
            mSpare.pop_back();
        }
    }
    // A buffer of its own when none is free, at the size a spare has: grown
    // from nothing it would be copied and given back to the system several
    // times, each holding up the other threads' page faults.
    if (chunk.records.capacity() == 0) {
        try {
            chunk.records.reserve(mSpareBytes);
        } catch (...) {
        }
    }
    readChunk(mFrom, own, mDrawing, mBlocks, chunk, mNames);
    std::uint64_t prefaultTo = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        chunk.done = true;
        for (; mParsed < mChunks.size() && mChunks[mParsed].done; ++mParsed)
            mParsedBytes += mChunks[mParsed].records.size();
        prefaultTo = mParsedBytes;
    }
    mChanged.notify_all();
    if (!mStop.load())
        mPages->prefault(mPages->base() + prefaultTo);
    return true;
}

void EntityThreads::read(LoadContext& c, tag_READER* r, tag_ENTITYREAD& e, std::uint64_t step)
{
    const std::uint64_t start = r->position;
    if (!started() || start >= r->length || step >= r->length - start)
        return;
    tag_DRAWING* d = c.drawing;
    try {
        std::vector<std::uint64_t> seams{start};
        for (std::uint64_t p = start + step; p < r->length; p += step) {
            if (p <= seams.back())
                continue;
            // A long polyline may fill a stretch: the next one is tried.
            for (std::uint64_t from = p; from < p + step && from < r->length; from += detail::kSeamStretch)
                if (const std::uint64_t seam = detail::findEntityStart(r, from)) {
                    if (seam > seams.back())
                        seams.push_back(seam);
                    break;
                }
        }
        if (seams.size() < 2)
            return;
        seams.push_back(r->length);
        mChunks.resize(seams.size() - 1);
        // Buffers made here, not by the reading threads: a thread that grows
        // its own heap step by step holds up the others' page faults.
        for (std::size_t i = 0; i < mChunks.size(); ++i) {
            mChunks[i].start = seams[i];
            mChunks[i].end = seams[i + 1];
            const auto text = static_cast<std::size_t>(mChunks[i].end - mChunks[i].start);
            mChunks[i].names.reserve(text / 8 + 256);
            mChunks[i].side.reserve(text / 16 + 256);
        }
        mPages = std::make_unique<ListPages>(d->entities);
        // Records take about as many bytes as their text: room for them up
        // front, so that the list seldom has to move.
        mPages->reserve(r->length - start);
        // Record buffers, used again once stored.
        mSpare.resize(mWanted + 2u);
        mSpareBytes = static_cast<std::size_t>(step) + step / 2;
        for (std::vector<char>& buffer : mSpare)
            buffer.reserve(mSpareBytes);
        mBlocks = c.blocks;
        mBlocks.catchUp(d);
    } catch (...) {
        mChunks.clear();   // no memory for the plan: the one reading
        return;
    }
    mFrom = r;
    mDrawing = d;
    mNames = c.listener != nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mGo = true;
    }
    mChanged.notify_all();

    // Store the stretches in order while later ones are still read; while
    // the next to store is not read yet, this thread reads one as well.
    ChunkReader own;
    std::size_t stored = 0;
    for (; stored < mChunks.size(); ++stored) {
        Chunk& chunk = mChunks[stored];
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (chunk.done)
                    break;
            }
            if (!readNext(own)) {
                std::unique_lock<std::mutex> lock(mMutex);
                mChanged.wait(lock, [&] { return chunk.done; });
                break;
            }
        }
        if (chunk.failed || (stored > 0 && !mChunks[stored - 1].exact))
            break;
        mPages->reserve(chunk.records.size());
        storeChunk(c, chunk, e);
        chunk.records.clear();
        std::lock_guard<std::mutex> lock(mMutex);
        if (mSpare.size() < mSpare.capacity())
            mSpare.push_back(std::move(chunk.records));
    }
    mStop.store(true);
    finish();
    if (stored > 0)
        detail::continueFrom(r, mChunks[stored - 1].stopped);
    for (std::size_t i = stored; i < mChunks.size(); ++i)
        dropStaged(mChunks[i]);
    mChunks.clear();
}

// The threads for an ENTITIES section of length bytes; null when one
// reading does.
std::unique_ptr<EntityThreads> entityThreads(std::uint64_t length)
{
    const bool forced = gChunkForTests.load() != 0;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned workers = forced ? 3u : std::min(cores, 8u) - 1u;
    if (workers == 0 || (!forced && length < kParallelFrom))
        return nullptr;
    std::unique_ptr<EntityThreads> threads(new (std::nothrow) EntityThreads(workers));
    if (!threads || !threads->started())
        return nullptr;
    return threads;
}

// The size of the stretches of an ENTITIES section of the given bytes.
std::uint64_t stretchBytes(std::uint64_t bytes, unsigned workers)
{
    if (const std::uint64_t forced = gChunkForTests.load())
        return forced;
    return std::clamp<std::uint64_t>(bytes / (workers * 8u), 64 * 1024, 1024 * 1024);
}

} // namespace

void readEntitiesInParallel(LoadContext& c, tag_READER* r, tag_ENTITYREAD& e, std::uint64_t bytes)
{
    // The reading threads allocate polyline vertices from heaps of their
    // own, made when they first allocate; grown a page or two at a time,
    // every growth holds up the page faults of all the others. Large
    // steps while they run (set before they are made), the usual after.
    struct HeapSteps {
        HeapSteps() { mallopt(M_TOP_PAD, 64 << 20); }
        ~HeapSteps() { mallopt(M_TOP_PAD, 128 * 1024); }
    } heapSteps;
    if (std::unique_ptr<EntityThreads> threads = entityThreads(bytes))
        threads->read(c, r, e, stretchBytes(bytes, threads->count()));
}

} // namespace loader

void detail::setEntityChunkForTests(std::uint64_t bytes) { loader::gChunkForTests.store(bytes); }

} // namespace CADIO
