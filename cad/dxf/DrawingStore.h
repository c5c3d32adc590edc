#pragma once
// The engine drawing: header settings, the LAYER, LTYPE, STYLE and DIMSTYLE
// tables, up to 256 blocks with their entities, and the top-level entities,
// in one movable memory block. Record lists are contiguous byte blocks of
// fixed headers and data, walked by offsets. Every operation returns an
// integer (0 for nothing found or failure) and never throws.

#include "cad/dxf/DxfRecords.h"

#include <cstddef>
#include <cstdint>

namespace CADIO {

class DxfLoadListener;

constexpr std::uint64_t kListStep = 64 * 1024;
constexpr std::uint64_t kBlockListCapacity = 1024;   // a block holds a few entities, mostly
constexpr int kMaxInsertName = kNameSize;

struct tag_ENTITYLIST {
    HGLOBAL records;
    std::uint64_t capacity;
    std::uint64_t used;
    std::uint64_t last;
    std::uint64_t cursor;
    std::uint64_t count;
};

struct tag_BLOCKENTRY {
    tag_BLOCKHEADER header;
    tag_ENTITYLIST list;
};

struct tag_DRAWING {
    tag_ENTITYLIST settings;
    tag_LAYER layers[kMaxTableEntries];
    tag_LTYPE ltypes[kMaxTableEntries];
    tag_STYLE styles[kMaxTableEntries];
    tag_DIMSTYLE dimstyles[kMaxDimStyles];
    std::int32_t layerCount, ltypeCount, styleCount, dimstyleCount;
    std::int32_t layerCurrent, ltypeCurrent, styleCurrent, dimstyleCurrent;
    tag_ENTITYLIST entities;
    tag_BLOCKENTRY blocks[kMaxBlocks];
    std::int32_t blockCount;
    std::int32_t blockCurrent;
    std::int32_t nextId;           // the last id given; starts at 15
    std::int32_t dimBlockCounter;
    std::int32_t blockHint;        // the block last found by name, tried first
};

HGLOBAL drawingCreate();
int drawingDestroy(HGLOBAL drawing);
// Loads a text DXF file; 1 on success. listener may be null.
int drawingLoad(HGLOBAL drawing, const char* path, DxfLoadListener* listener = nullptr);

// entry is the table's record type (tag_TABLEENTRY prefix; for table 0 a
// tag_TABLEREAD-sized buffer).
int drawingFindTableEntry(HGLOBAL drawing, int table, int mode, void* entry);
int drawingAddTableEntry(HGLOBAL drawing, const void* entry, int table);
int drawingFindBlock(int mode, HGLOBAL drawing, tag_BLOCKHEADER* block);
int drawingAddBlock(const tag_BLOCKHEADER* block, HGLOBAL drawing);
// data is the type's data record; a POLYLINE's vertex block is copied.
int drawingAddEntity(HGLOBAL drawing, int blockId, tag_ENTITYHEADER* header, const void* data);
// blockName null or empty for the top-level list; data must hold any record
// (tag_ENTITYDATA).
int drawingFindEntity(HGLOBAL drawing, void* data, const char* blockName, tag_ENTITYHEADER* header, int mode);
// The number of records a walk of that list (FIND_FIRST, then FIND_NEXT)
// finds, without copying them out; 0 for an unknown block.
std::size_t drawingCountEntities(HGLOBAL drawing, const char* blockName);
int drawingAddSetting(std::size_t length, HGLOBAL drawing, tag_SETTINGHEADER* header, const void* data);
int drawingFindSetting(HGLOBAL drawing, tag_SETTINGDATA* data, tag_SETTINGHEADER* header, int mode);

// Expands a DIMENSION that has no block into a new block (while locked).
void drawingExpandDimension(tag_ENTITYHEADER* header, tag_DRAWING* drawing, int blockId,
                            tag_DIMENSION* dimension, const tag_DIMSTYLE* style);
void drawingAddArrowhead(tag_DRAWING* drawing, int blockId, const tag_ENTITYHEADER* header,
                         const char* name, int end, double x, double y, double angle, double size);

// Size of a setting kind's data record; 0 for kinds not kept.
std::size_t settingDataSize(int kind);

namespace detail {
// With adopt (a POLYLINE whose data names *adopt as its vertices, of
// exactly its count), the store keeps that block instead of a copy and
// clears *adopt; the caller frees whatever *adopt still holds.
int addEntity(tag_DRAWING* d, int blockId, tag_ENTITYHEADER* header, const void* data, HGLOBAL* adopt = nullptr);
int addBlock(tag_DRAWING* d, const tag_BLOCKHEADER* block);
const tag_DIMSTYLE* findDimStyle(const tag_DRAWING* d, int id);
// Stores records prepared in list form (each a header and its type's data,
// padded to 8 bytes; a POLYLINE's vertices the store's to keep) at the end
// of the top-level list, each with the next id and its offsets, as
// addEntity would one by one. A record that cannot be stored (no memory)
// is dropped with its vertices.
void appendPrepared(tag_DRAWING* d, char* records, std::size_t bytes);
// Tests: read the ENTITIES section of every file in parallel stretches of
// about this many bytes (0: only large files, in stretches by their size).
void setEntityChunkForTests(std::uint64_t bytes);
} // namespace detail

} // namespace CADIO
