/*
 * Keeps a drawing in one movable global memory block: fixed tables of layers, line types, text
 * styles and dimension styles, a fixed array of blocks each with its own entity list, and the
 * model-space entity and settings lists. Each list is a growable buffer of 8-byte-aligned records
 * appended end to end, a header then its data, where the header's end is the next record's offset
 * and previous the last one's; records are never taken out. Table entries, blocks, entities and
 * settings all draw ids from the one counter nextId. The drawing* functions lock the handle for
 * one call and hand the struct to the detail helpers, which the loader calls directly under its
 * own lock. A dimension without a block is expanded into one as it is added, and POLYLINE vertex
 * buffers stay the store's until drawingDestroy frees them.
 */
#include "cad/dxf/DrawingStore.h"

#include "cad/dxf/DxfText.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace CADIO {

namespace {

// Rounds up to a multiple of 8: 13 gives 16, 16 stays 16.
constexpr std::uint64_t align8(std::uint64_t n) { return (n + 7u) & ~std::uint64_t(7u); }

using LockedDrawing = GlobalLocked<tag_DRAWING>;

// Empties the list (count, used, last and cursor all 0) and gives it capacity bytes; on false
// records stays null.
bool initList(tag_ENTITYLIST& list, std::uint64_t capacity)
{
    std::memset(&list, 0, sizeof list);
    // Not zero-filled: every byte below the used end is written before it
    // is read, and a page is only made when a record reaches it (a drawing
    // of many small blocks would otherwise fill their every page).
    list.records = GlobalAlloc(GMEM_MOVEABLE, capacity);
    if (!list.records)
        return false;
    list.capacity = capacity;
    return true;
}

// Appends header and data as one record of align8(header + data) bytes, stamping previous and end
// into the caller's header too.
template <class Header>
bool appendRecord(tag_ENTITYLIST& list, Header& header, const void* data, std::size_t dataLength)
{
    const std::uint64_t length = align8(sizeof(Header) + dataLength);
    // The >= keeps used strictly below capacity after every append. A list of capacity C at or
    // above kListStep grows to 2C, one below it by kListStep; a record longer than that growth
    // still fails the check after it.
    if (list.used + length >= list.capacity) {
        // One growth per record, as large as the list already is (at least
        // one step), so a long load stays linear.
        const std::uint64_t capacity = list.capacity + std::max(kListStep, list.capacity);
        // Not zero-filled: every byte below the used end is written before it
        // is read, and pages above it stay untouched until needed.
        HGLOBAL grown = GlobalReAlloc(list.records, capacity, GMEM_MOVEABLE);
        if (!grown)
            return false;
        list.records = grown;
        list.capacity = capacity;
        if (list.used + length >= list.capacity)
            return false;
    }
    // Locked only for this copy; the moveable buffer may move between appends, so no pointer into
    // it outlives the call.
    auto* base = static_cast<char*>(GlobalLock(list.records));
    if (!base)
        return false;
    header.previous = list.last;
    header.end = list.used + length;
    std::memcpy(base + list.used, &header, sizeof(Header));
    if (dataLength)
        std::memcpy(base + list.used + sizeof(Header), data, dataLength);
    GlobalUnlock(list.records);
    list.last = list.used;
    list.used += length;
    ++list.count;
    return true;
}

// Copies out the record that mode selects; returns its id or 0.
template <class Header, class DataSize>
int findRecord(tag_ENTITYLIST& list, Header* header, void* data, int mode, DataSize dataSize)
{
    if (list.count == 0 || !list.records)
        return 0;
    const auto* base = static_cast<const char*>(GlobalLock(list.records));
    if (!base)
        return 0;
    std::uint64_t at = 0;
    bool found = true;
    // Mode bits are tested in the order BYID, FIRST, LAST, NEXT, and the first set one wins.
    if (mode & FIND_BYID) {
        const std::int32_t id = header->id;
        found = false;
        // Walks records by their end offsets from the start; a record whose end does not move
        // forward stops the walk.
        for (std::uint64_t p = 0; p < list.used;) {
            Header h;
            std::memcpy(&h, base + p, sizeof h);
            if (h.id == id) {
                at = p;
                found = true;
                break;
            }
            if (h.end <= p)
                break;
            p = h.end;
        }
    } else if (mode & FIND_FIRST) {
        at = 0;
    } else if (mode & FIND_LAST) {
        at = list.last;
    } else if (mode & FIND_NEXT) {
        found = list.cursor < list.used;
        at = list.cursor;
    } else {
        found = false;
    }
    int id = 0;
    if (found) {
        std::memcpy(header, base + at, sizeof(Header));
        // The stored length includes padding, so the copy is capped at the kind's data size: if 24
        // bytes follow the header and the kind's data is 20, only 20 are copied.
        const std::size_t stored = static_cast<std::size_t>(header->end - at - sizeof(Header));
        std::memcpy(data, base + at + sizeof(Header), std::min(stored, dataSize(*header)));
        // After LAST the cursor goes to the used end, so a following NEXT finds nothing; after any
        // other hit it goes to that record's end, so FIRST then NEXT yields the second record.
        list.cursor = (mode & FIND_LAST) && !(mode & FIND_BYID) ? list.used : header->end;
        id = header->id;
    }
    GlobalUnlock(list.records);
    return id;
}

} // namespace

// Data bytes for a setting kind; 0 for a kind not listed, which is then stored as a header alone.
std::size_t settingDataSize(int kind)
{
    switch (kind) {
    case SET_CADVER: return sizeof(tag_CADVER);
    case SET_INSUNITS:
    case SET_LUNITS: return sizeof(std::int16_t);
    case SET_EXTMAX:
    case SET_EXTMIN:
    case SET_LIMMAX:
    case SET_LIMMIN: return sizeof(tag_POINT3);
    default: return 0;
    }
}

namespace {

// Frees the vertex buffer of each POLYLINE record in the list, walking by end offsets as
// findRecord does.
void freePolylineVertices(tag_ENTITYLIST& list)
{
    if (!list.records)
        return;
    auto* base = static_cast<char*>(GlobalLock(list.records));
    if (!base)
        return;
    for (std::uint64_t p = 0; p < list.used;) {
        tag_ENTITYHEADER h;
        std::memcpy(&h, base + p, sizeof h);
        if (h.type == ENT_POLYLINE) {
            tag_POLYLINE poly;
            std::memcpy(&poly, base + p + sizeof h, sizeof poly);
            if (poly.vertices)
                GlobalFree(poly.vertices);
        }
        if (h.end <= p)
            break;
        p = h.end;
    }
    GlobalUnlock(list.records);
}

// A table's entries as raw bytes.
struct TableView {
    char* entries;
    std::size_t stride;
    // Pointers to the drawing's own count and current index, so changes made through the view land
    // in the drawing.
    std::int32_t* count;
    std::int32_t* current;
    int capacity;
};

// Dimension styles have their own limit, the other tables kMaxTableEntries each; an unknown table
// gives false.
bool tableView(tag_DRAWING* d, int table, TableView& v)
{
    switch (table) {
    case TAB_LAYER:
        v = {reinterpret_cast<char*>(d->layers), sizeof(tag_LAYER), &d->layerCount, &d->layerCurrent, kMaxTableEntries};
        return true;
    case TAB_LTYPE:
        v = {reinterpret_cast<char*>(d->ltypes), sizeof(tag_LTYPE), &d->ltypeCount, &d->ltypeCurrent, kMaxTableEntries};
        return true;
    case TAB_STYLE:
        v = {reinterpret_cast<char*>(d->styles), sizeof(tag_STYLE), &d->styleCount, &d->styleCurrent, kMaxTableEntries};
        return true;
    case TAB_DIMSTYLE:
        v = {reinterpret_cast<char*>(d->dimstyles), sizeof(tag_DIMSTYLE), &d->dimstyleCount, &d->dimstyleCurrent, kMaxDimStyles};
        return true;
    default:
        return false;
    }
}

const tag_TABLEENTRY* entryAt(const TableView& v, int i)
{
    return reinterpret_cast<const tag_TABLEENTRY*>(v.entries + v.stride * static_cast<std::size_t>(i));
}

// Index of the last entry matching by name or id, or -1.
int lookup(const TableView& v, int mode, const tag_TABLEENTRY* key)
{
    // Matches by id when mode has FIND_BYID, otherwise by name. Example: two entries named "A" at
    // indexes 2 and 5 give 5.
    int found = -1;
    for (int i = 0; i < *v.count; ++i) {
        const tag_TABLEENTRY* e = entryAt(v, i);
        if ((mode & FIND_BYID) ? e->id == key->id : sameName(e->name, key->name))
            found = i;
    }
    return found;
}

// BYNAME and BYID search without moving the table's current index; FIRST, LAST, NEXT and PREVIOUS
// set it to the entry they return. A hit copies stride bytes into entry and returns the entry's
// id.
int findInTable(tag_DRAWING* d, int table, int mode, void* entry)
{
    TableView v;
    if (!tableView(d, table, v))
        return 0;
    int index = -1;
    if (mode & (FIND_BYNAME | FIND_BYID)) {
        index = lookup(v, mode, static_cast<const tag_TABLEENTRY*>(entry));
    } else {
        if (mode & FIND_FIRST)
            index = *v.count > 0 ? 0 : -1;
        else if (mode & FIND_LAST)
            index = *v.count - 1;
        else if (mode & FIND_NEXT)
            index = *v.current + 1 < *v.count ? *v.current + 1 : -1;
        else if (mode & FIND_PREVIOUS)
            index = *v.current - 1;
        // A miss leaves current where it was. Example: PREVIOUS at index 0 gives -1 and returns 0,
        // and a following NEXT still yields index 1.
        if (index >= 0)
            *v.current = index;
    }
    if (index < 0 || index >= *v.count)
        return 0;
    std::memcpy(entry, entryAt(v, index), v.stride);
    return entryAt(v, index)->id;
}

// Returns id when some entry of the table holds it, else 0; ids handed out start at 16, so 0 never
// matches.
int idInTable(tag_DRAWING* d, int table, int id)
{
    TableView v;
    if (!tableView(d, table, v))
        return 0;
    for (int i = 0; i < *v.count; ++i)
        if (entryAt(v, i)->id == id)
            return id;
    return 0;
}

// A linear search by id; null when no block has it.
tag_BLOCKENTRY* blockById(tag_DRAWING* d, int id)
{
    for (int i = 0; i < d->blockCount; ++i)
        if (d->blocks[i].header.id == id)
            return &d->blocks[i];
    return nullptr;
}

// Tries the block found last before scanning; each block found by the scan becomes the new hint.
tag_BLOCKENTRY* blockByName(tag_DRAWING* d, const char* name)
{
    // Walking a block's entities asks for the same block again and again.
    const int hint = d->blockHint;
    if (hint >= 0 && hint < d->blockCount && sameName(d->blocks[hint].header.name, name))
        return &d->blocks[hint];
    for (int i = 0; i < d->blockCount; ++i)
        if (sameName(d->blocks[i].header.name, name)) {
            d->blockHint = i;
            return &d->blocks[i];
        }
    return nullptr;
}

// Only these kinds are stored; addEntity returns 0 for any other.
bool storedType(int type)
{
    switch (type) {
    case ENT_LINE: case ENT_POINT: case ENT_CIRCLE: case ENT_ELLIPSE: case ENT_TEXT:
    case ENT_ARC: case ENT_SOLID: case ENT_INSERT: case ENT_POLYLINE: case ENT_DIMENSION:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace detail {

// Refuses a full block array or a name already stored, as sameName compares, with 0; otherwise
// gives the block an empty list of kBlockListCapacity bytes and the next id.
int addBlock(tag_DRAWING* d, const tag_BLOCKHEADER* block)
{
    if (d->blockCount >= kMaxBlocks || blockByName(d, block->name))
        return 0;
    tag_BLOCKENTRY& entry = d->blocks[d->blockCount];
    if (!initList(entry.list, kBlockListCapacity))
        return 0;
    entry.header = *block;
    entry.header.id = ++d->nextId;
    ++d->blockCount;
    return entry.header.id;
}

const tag_DIMSTYLE* findDimStyle(const tag_DRAWING* d, int id)
{
    for (int i = 0; i < d->dimstyleCount; ++i)
        if (d->dimstyles[i].id == id)
            return &d->dimstyles[i];
    return nullptr;
}

// Stores one entity in model space (blockId 0) or the given block and returns its new id; 0 when
// the kind is not stored, the block is unknown, a buffer fails or the list cannot grow. The id and
// deleted are also written back to the caller's header.
int addEntity(tag_DRAWING* d, int blockId, tag_ENTITYHEADER* header, const void* data, HGLOBAL* adopt)
{
    if (!storedType(header->type))
        return 0;
    tag_ENTITYLIST* list = &d->entities;
    if (blockId != 0) {
        tag_BLOCKENTRY* block = blockById(d, blockId);
        if (!block)
            return 0;
        list = &block->list;
    }
    tag_ENTITYDATA local;
    const std::size_t size = entityDataSize(header->type);
    // A local copy, so the expansion and the vertex handle swap below leave the caller's data
    // unchanged.
    std::memcpy(&local, data, size);

    // Expanded first, so the record stored carries the new block id and its pieces take ids before
    // it; with no dimension style of that id it is stored without a block.
    if (header->type == ENT_DIMENSION && local.dimension.blockId == 0) {
        if (const tag_DIMSTYLE* style = findDimStyle(d, local.dimension.dimStyleId))
            drawingExpandDimension(header, d, blockId, &local.dimension, style);
    }
    HGLOBAL copied = nullptr;
    if (header->type == ENT_POLYLINE) {
        const auto count = local.polyline.count > 0 ? static_cast<std::size_t>(local.polyline.count) : 0u;
        // The caller's buffer is taken as it is only when adopt offers the very handle in the data
        // and it holds exactly count vertices; *adopt is then cleared so the caller does not free
        // it.
        if (count && adopt && *adopt && *adopt == local.polyline.vertices
            && GlobalSize(*adopt) == count * sizeof(tag_VERTEX)) {
            header->id = ++d->nextId;
            header->deleted = 0;
            if (!appendRecord(*list, *header, &local, size)) {
                // A failed append gives the id back, leaving the counter as it was.
                --d->nextId;
                return 0;
            }
            *adopt = nullptr;
            return header->id;
        }
        // Otherwise the vertices are copied into a buffer of the store's own and the caller keeps
        // its buffer; with no count or no buffer the polyline is stored with count 0 and no
        // vertices.
        if (count && local.polyline.vertices) {
            copied = GlobalAlloc(GMEM_MOVEABLE, count * sizeof(tag_VERTEX));
            const void* src = GlobalLock(local.polyline.vertices);
            void* dst = copied ? GlobalLock(copied) : nullptr;
            if (src && dst)
                std::memcpy(dst, src, count * sizeof(tag_VERTEX));
            if (src)
                GlobalUnlock(local.polyline.vertices);
            if (dst)
                GlobalUnlock(copied);
            if (!src || !dst) {
                if (copied)
                    GlobalFree(copied);
                return 0;
            }
        } else {
            local.polyline.count = 0;
        }
        local.polyline.vertices = copied;
    }
    header->id = ++d->nextId;
    header->deleted = 0;
    if (!appendRecord(*list, *header, &local, size)) {
        --d->nextId;
        if (copied)
            GlobalFree(copied);
        return 0;
    }
    return header->id;
}

// Appends a run of model-space records the caller laid end to end, each align8(header + data)
// bytes, and gives each an id, deleted 0, previous and end as appendRecord would. Vertex handles
// in the run become the store's; the fast path stores records as they are, without expanding
// dimensions.
void appendPrepared(tag_DRAWING* d, char* records, std::size_t bytes)
{
    tag_ENTITYLIST& list = d->entities;
    // Room for the whole run in one growth (as large as the list at least),
    // then one lock for all of it.
    if (list.used + bytes >= list.capacity) {
        // The larger of the run's need plus one and the usual growth; the +1 keeps used strictly
        // below capacity after the run.
        const std::uint64_t capacity = std::max(list.used + bytes + 1, list.capacity + std::max(kListStep, list.capacity));
        if (HGLOBAL grown = GlobalReAlloc(list.records, capacity, GMEM_MOVEABLE)) {
            list.records = grown;
            list.capacity = capacity;
        }
    }
    // A failed growth leaves the old capacity, and the run then goes one record at a time.
    auto* base = list.used + bytes < list.capacity ? static_cast<char*>(GlobalLock(list.records)) : nullptr;
    if (base) {
        // The run as it is, in one move, then the fields the store gives
        // each record, read back from where they now are.
        char* const to = base + list.used;
        if (bytes)
            std::memcpy(to, records, bytes);
        for (std::size_t at = 0; at < bytes;) {
            char* record = to + at;
            std::int16_t type;
            std::memcpy(&type, record + offsetof(tag_ENTITYHEADER, type), sizeof type);
            const std::uint64_t length = align8(sizeof(tag_ENTITYHEADER) + entityDataSize(type));
            // Ids follow run order. Example: two records with nextId at 40 get ids 41 and 42.
            const std::int32_t id = ++d->nextId;
            const std::int32_t deleted = 0;
            const std::uint64_t previous = list.last;
            const std::uint64_t end = list.used + length;
            std::memcpy(record + offsetof(tag_ENTITYHEADER, id), &id, sizeof id);
            std::memcpy(record + offsetof(tag_ENTITYHEADER, deleted), &deleted, sizeof deleted);
            std::memcpy(record + offsetof(tag_ENTITYHEADER, previous), &previous, sizeof previous);
            std::memcpy(record + offsetof(tag_ENTITYHEADER, end), &end, sizeof end);
            list.last = list.used;
            list.used += length;
            ++list.count;
            at += static_cast<std::size_t>(length);
        }
        GlobalUnlock(list.records);
        return;
    }
    // No room for the run: one by one, as far as the list grows.
    for (std::size_t at = 0; at < bytes;) {
        // This way goes through addEntity, so dimensions are expanded and a polyline's buffer is
        // adopted or copied; a buffer not taken is freed, and records addEntity refuses are
        // dropped.
        tag_ENTITYHEADER header;
        std::memcpy(&header, records + at, sizeof header);
        const std::size_t size = entityDataSize(header.type);
        tag_ENTITYDATA local;
        std::memcpy(&local, records + at + sizeof header, size);
        HGLOBAL vertices = header.type == ENT_POLYLINE ? local.polyline.vertices : nullptr;
        addEntity(d, 0, &header, &local, &vertices);
        if (vertices)
            GlobalFree(vertices);
        at += static_cast<std::size_t>(align8(sizeof header + size));
    }
}

} // namespace detail

// GHND gives zero-filled moveable memory, so every count, index and hint starts at 0; nextId 15
// makes the first id handed out 16. Null when any allocation fails, with what was made freed.
HGLOBAL drawingCreate()
{
    HGLOBAL handle = GlobalAlloc(GHND, sizeof(tag_DRAWING));
    if (!handle)
        return nullptr;
    bool ok = false;
    {
        LockedDrawing d(handle);
        if (d) {
            d->nextId = 15;
            ok = initList(d->settings, kListStep) && initList(d->entities, kListStep);
            if (!ok) {
                if (d->settings.records)
                    GlobalFree(d->settings.records);
                if (d->entities.records)
                    GlobalFree(d->entities.records);
            }
        }
    }
    if (!ok) {
        GlobalFree(handle);
        return nullptr;
    }
    return handle;
}

// Frees polyline vertices before each list's records, since they are found through the records; 1
// when the drawing's own memory is freed, 0 when it cannot be locked.
int drawingDestroy(HGLOBAL drawing)
{
    {
        LockedDrawing d(drawing);
        if (!d)
            return 0;
        freePolylineVertices(d->entities);
        GlobalFree(d->entities.records);
        GlobalFree(d->settings.records);
        for (int i = 0; i < d->blockCount; ++i) {
            freePolylineVertices(d->blocks[i].list);
            GlobalFree(d->blocks[i].list.records);
        }
    }
    return GlobalFree(drawing) == nullptr ? 1 : 0;
}

// Table 0 searches DIMSTYLE, LAYER, LTYPE and STYLE in that order, by name or id only, and returns
// the first hit.
int drawingFindTableEntry(HGLOBAL drawing, int table, int mode, void* entry)
{
    LockedDrawing d(drawing);
    if (!d || !entry)
        return 0;
    if (table == 0) {
        if (!(mode & (FIND_BYNAME | FIND_BYID)))
            return 0;
        for (int t : {TAB_DIMSTYLE, TAB_LAYER, TAB_LTYPE, TAB_STYLE})
            if (int id = findInTable(d.get(), t, mode, entry))
                return id;
        return 0;
    }
    return findInTable(d.get(), table, mode, entry);
}

// Stores a copy of entry and returns its new id; 0 for an unknown or full table, a name already
// held, a layer whose lineTypeId is not a stored line type, or a dimension style whose textStyleId
// is not a stored text style.
int drawingAddTableEntry(HGLOBAL drawing, const void* entry, int table)
{
    LockedDrawing d(drawing);
    TableView v;
    if (!d || !entry || !tableView(d.get(), table, v))
        return 0;
    const auto* key = static_cast<const tag_TABLEENTRY*>(entry);
    if (*v.count >= v.capacity || lookup(v, FIND_BYNAME, key) >= 0)
        return 0;
    if (table == TAB_LAYER && !idInTable(d.get(), TAB_LTYPE, static_cast<const tag_LAYER*>(entry)->lineTypeId))
        return 0;
    if (table == TAB_DIMSTYLE && !idInTable(d.get(), TAB_STYLE, static_cast<const tag_DIMSTYLE*>(entry)->textStyleId))
        return 0;
    char* slot = v.entries + v.stride * static_cast<std::size_t>(*v.count);
    std::memcpy(slot, entry, v.stride);
    auto* stored = reinterpret_cast<tag_TABLEENTRY*>(slot);
    stored->id = ++d->nextId;
    ++*v.count;
    return stored->id;
}

// BYID and BYNAME take the last match; every hit in any mode sets the current block, so NEXT
// continues after it. A mode with none of these bits finds nothing.
int drawingFindBlock(int mode, HGLOBAL drawing, tag_BLOCKHEADER* block)
{
    LockedDrawing d(drawing);
    if (!d || !block)
        return 0;
    int index = -1;
    if (mode & FIND_BYID) {
        for (int i = 0; i < d->blockCount; ++i)
            if (d->blocks[i].header.id == block->id)
                index = i;
    } else if (mode & FIND_BYNAME) {
        for (int i = 0; i < d->blockCount; ++i)
            if (sameName(d->blocks[i].header.name, block->name))
                index = i;
    } else if (mode & FIND_FIRST) {
        index = d->blockCount > 0 ? 0 : -1;
    } else if (mode & FIND_LAST) {
        index = d->blockCount - 1;
    } else if (mode & FIND_NEXT) {
        index = d->blockCurrent + 1 < d->blockCount ? d->blockCurrent + 1 : -1;
    }
    if (index < 0)
        return 0;
    d->blockCurrent = index;
    *block = d->blocks[index].header;
    return block->id;
}

int drawingAddBlock(const tag_BLOCKHEADER* block, HGLOBAL drawing)
{
    LockedDrawing d(drawing);
    return d && block ? detail::addBlock(d.get(), block) : 0;
}

// No adopt handle here, so a polyline's vertices are always copied and the caller keeps its
// buffer.
int drawingAddEntity(HGLOBAL drawing, int blockId, tag_ENTITYHEADER* header, const void* data)
{
    LockedDrawing d(drawing);
    return d && header && data ? detail::addEntity(d.get(), blockId, header, data) : 0;
}

// A null or empty block name means model space; an unknown block name gives 0.
int drawingFindEntity(HGLOBAL drawing, void* data, const char* blockName, tag_ENTITYHEADER* header, int mode)
{
    LockedDrawing d(drawing);
    if (!d || !data || !header)
        return 0;
    tag_ENTITYLIST* list = &d->entities;
    if (blockName && *blockName) {
        tag_BLOCKENTRY* block = blockByName(d.get(), blockName);
        if (!block)
            return 0;
        list = &block->list;
    }
    return findRecord(*list, header, data, mode, [](const tag_ENTITYHEADER& h) { return entityDataSize(h.type); });
}

std::size_t drawingCountEntities(HGLOBAL drawing, const char* blockName)
{
    LockedDrawing d(drawing);
    if (!d)
        return 0;
    const tag_ENTITYLIST* list = &d->entities;
    if (blockName && *blockName) {
        const tag_BLOCKENTRY* block = blockByName(d.get(), blockName);
        if (!block)
            return 0;
        list = &block->list;
    }
    // Every record appended counts once and records are never taken out.
    return list->records ? static_cast<std::size_t>(list->count) : 0;
}

// Appends length bytes of data after the header; the id is given back when the append fails.
int drawingAddSetting(std::size_t length, HGLOBAL drawing, tag_SETTINGHEADER* header, const void* data)
{
    LockedDrawing d(drawing);
    if (!d || !header)
        return 0;
    header->id = ++d->nextId;
    if (!appendRecord(d->settings, *header, data, length)) {
        --d->nextId;
        return 0;
    }
    return header->id;
}

// Walks the settings list as drawingFindEntity walks entities, with each kind's data size from
// settingDataSize.
int drawingFindSetting(HGLOBAL drawing, tag_SETTINGDATA* data, tag_SETTINGHEADER* header, int mode)
{
    LockedDrawing d(drawing);
    if (!d || !data || !header)
        return 0;
    return findRecord(d->settings, header, data, mode, [](const tag_SETTINGHEADER& h) { return settingDataSize(h.kind); });
}

} // namespace CADIO
