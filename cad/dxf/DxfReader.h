#pragma once
// The DXF pair reader: a text DXF file read as group-code/value pairs through
// a 32 KiB window, with searches for sections, tables, table entries, blocks,
// header variables and entities. The state lives in a movable memory block.

#include "cad/dxf/DxfRecords.h"

#include <cstdint>
#include <cstdio>

namespace CADIO {

class DxfLoadListener;

constexpr int kWindowSize = 32768;
constexpr int kCodeLineSize = 32;      // 31 characters
constexpr int kValueLineSize = 2048;   // 2,047 characters

struct tag_READER {
    std::uint32_t size;
    std::FILE* file;
    std::uint64_t length;
    std::uint64_t mark;
    std::int32_t section;
    std::int32_t table;
    std::int32_t inBlock;
    char window[kWindowSize];
    std::uint32_t windowValid;
    std::uint64_t windowStart;
    std::uint64_t position;
    std::int32_t write;
    // The pair last read.
    std::int32_t code;
    char value[kValueLineSize];
    // Vertices of the polyline being read (tag_VERTEX, in reading order).
    HGLOBAL vertices;
    std::uint32_t vertexCapacity;
    std::uint32_t vertexCount;
    DxfLoadListener* listener;
    // Set when "0 SECTION" is found, cleared by any "0 ENDSEC" pair: still
    // set at the end of the file means the file was cut inside a section.
    std::int32_t sectionOpen;
    // A reader of a part of the file (forkReader): passing over records it
    // does not read, it stops at this position (0: never).
    std::uint64_t stopAt;
};

// Opens the file; null when it is not a regular readable file (a folder, a
// FIFO or a device is never opened) or the state not allocated.
HGLOBAL readerOpen(const char* path);
// 1 when the file closed and the state was freed.
int readerClose(HGLOBAL reader);
// Reports load events to listener (may be null).
void readerSetListener(HGLOBAL reader, DxfLoadListener* listener);
// Current byte position.
std::uint64_t readerPosition(HGLOBAL reader);
// True when the file starts with the binary DXF sentinel.
bool readerIsBinary(HGLOBAL reader);
// True when the file ended inside a section (no "0 ENDSEC" after the last
// "0 SECTION"): the file was cut short.
bool readerEndedInsideSection(HGLOBAL reader);

// One line into text (at most size - 1 characters kept, the rest consumed).
// CR LF, CR and LF each end a line. 0 at the end of the file.
int readerGetLine(HGLOBAL reader, char* text, int size);
// A group-code line and a value line; 0 at the end of the file. A code line
// that is not a number reads as the pair 0 / "ENDSEC".
int readerGetPair(HGLOBAL reader, int* code, char* value);
void readerMark(HGLOBAL reader);
void readerRewind(HGLOBAL reader);
// Finds the next pair 0 / name; on failure the position returns.
int readerFindPair(HGLOBAL reader, const char* name);
int readerNextSection(HGLOBAL reader);
int readerNextTable(HGLOBAL reader);
// Reads one entry of the current table into entry (a tag_TABLEREAD; LAYER
// entries as tag_LAYERREAD). Returns the table code, or 0.
int readerReadTableEntry(HGLOBAL reader, void* entry);
int readerNextBlock(HGLOBAL reader, tag_BLOCKREAD* header);
int readerReadHeaderVariable(HGLOBAL reader, int* kind, tag_SETTINGDATA* value);
// Reads the next entity of the ENTITIES section or of the current block.
// A polyline's vertices are left in the reader (readerTakeVertices).
int readerReadEntity(HGLOBAL reader, tag_ENTITYREAD* record);
// Hands the gathered vertices of the last polyline over as a new block in
// stored order (reverse reading order); null when there are none.
HGLOBAL readerTakeVertices(HGLOBAL reader, int* count);

// Operations on a locked state, used inside the engine.
namespace detail {
int getLine(tag_READER* r, char* text, int size);
int getPair(tag_READER* r);
// A pair of code first or second whose value is a plain decimal, read
// straight as its number (the value buffer is left as it was); false, with
// nothing read, for any other pair.
bool getNumberPair(tag_READER* r, int first, int second, double& number);
void rewind(tag_READER* r);
int findPair(tag_READER* r, const char* name, const char* stop);
// Passes over pairs up to the next code 0, left as the current pair (the
// mark before it). False at the end of the file.
bool skipToNextRecord(tag_READER* r);
// readerReadEntity on a locked state.
int readEntity(tag_READER* r, tag_ENTITYREAD* record);
// readerTakeVertices on a locked state.
HGLOBAL takeVertices(tag_READER* r, int* count);

// Readers of parts of one file, for threads reading the ENTITIES section:
// a new state (not a handle), zeroed, to be put on a file by restartReader;
// null when memory is short. Freeing it leaves the file open.
tag_READER* forkReader();
void freeForkedReader(tag_READER* r);
// Puts a forked reader at position, in from's section, as new.
void restartReader(tag_READER* r, const tag_READER* from, std::uint64_t position);
// Where a reader stopped, and a reader made to go on from there.
struct ReaderStop {
    std::uint64_t length;
    std::uint64_t mark;
    std::uint64_t position;
    std::int32_t section;
    std::int32_t table;
    std::int32_t inBlock;
    std::int32_t sectionOpen;
    std::int32_t code;
};
ReaderStop readerStop(const tag_READER* r);
void continueFrom(tag_READER* r, const ReaderStop& stop);
// The start of a record that the entity reader takes, found at or after
// from within a short stretch: a line "0" (blanks before it allowed)
// followed by a line naming a read entity type (VERTEX is not one). 0 when
// there is none within kSeamStretch bytes. Whether it really starts a pair is for the reading before
// it to tell.
constexpr std::uint64_t kSeamStretch = 4096;
std::uint64_t findEntityStart(const tag_READER* r, std::uint64_t from);
} // namespace detail

// Version text for a raw $ACADVER value.
const char* versionText(const char* raw);

} // namespace CADIO
