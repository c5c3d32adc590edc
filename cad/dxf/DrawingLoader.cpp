// Fills an engine drawing from a text DXF file.

#include "cad/dxf/DrawingLoaderParts.h"
#include "cad/dxf/DrawingStore.h"

#include "cad/dxf/DxfLoadListener.h"
#include "cad/dxf/DxfReader.h"
#include "cad/dxf/DxfText.h"
#include "platform/win/RegularFile.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace CADIO {
namespace loader {

// Reports a load error with the reader's current position to the listener, if any; it does not
// stop the load, so each caller still returns or clears ok itself.
void fail(LoadContext& c, const std::string& message)
{
    if (c.listener)
        c.listener->onError(message.c_str(), readerPosition(c.reader));
}

namespace {

// The number of a dimension block name "*D" + digits; -1 for other names.
long dimensionBlockNumber(const char* name)
{
    // Examples: "*D12" gives 12; "*D", "*D12a" and "*U3" give -1. from_chars must take every
    // character after "*D", and a negative number is refused.
    if (name[0] != '*' || name[1] != 'D' || !name[2])
        return -1;
    const char* digits = name + 2;
    const char* end = digits + std::strlen(digits);
    long value = 0;
    const auto result = std::from_chars(digits, end, value);
    if (result.ec != std::errc() || result.ptr != end || value < 0)
        return -1;
    return value;
}

// The text style of a DIMSTYLE entry: the reader keeps group 340 as a
// number without a matching STYLE handle, so the drawing's standard style
// (or its first) stands in for it.
int dimStyleTextStyle(const tag_DRAWING* d)
{
    // The first entry named Standard, as sameName compares names.
    for (int i = 0; i < d->styleCount; ++i)
        if (sameName(d->styles[i].name, "Standard"))
            return d->styles[i].id;
    // With no STYLE entries this is 0, which no stored entry has, so drawingAddTableEntry then
    // refuses the DIMSTYLE.
    return d->styleCount > 0 ? d->styles[0].id : 0;
}

} // namespace

// Resolves layer and line type (0 when the name is empty or unknown), then per kind the text
// style, the inserted block, or the dimension's block and style, and hands the record to
// addEntity.
void storeEntity(LoadContext& c, int blockId, tag_ENTITYREAD& e, HGLOBAL vertices, int count)
{
    tag_DRAWING* d = c.drawing;
    e.header.layerId = c.layers.find(d, TAB_LAYER, e.layerName);
    e.header.lineTypeId = c.lineTypes.find(d, TAB_LTYPE, e.lineTypeName);
    switch (e.header.type) {
    case ENT_TEXT:
        e.data.text.styleId = c.textStyles.find(d, TAB_STYLE, e.styleName);
        break;
    case ENT_INSERT:
        e.data.insert.blockId = c.blocks.find(d, e.blockName);
        // Its vertices are freed here, since the entity never reaches addEntity.
        if (!e.data.insert.blockId) {
            if (vertices)
                GlobalFree(vertices);
            return;   // its block is not (yet) stored
        }
        break;
    case ENT_POLYLINE:
        e.data.polyline.vertices = vertices;
        e.data.polyline.count = count;
        break;
    case ENT_DIMENSION: {
        // A blockId of 0 makes addEntity expand the dimension into a new block from its style.
        e.data.dimension.blockId = c.blocks.find(d, e.blockName);
        // Keeps the counter at the highest "*D" number read, so expanded dimensions get fresh
        // names. Example: reading "*D7" with the counter at 3 raises it to 7, and the next
        // expansion makes "*D8". The INT32_MAX bound keeps the cast in range.
        const long number = dimensionBlockNumber(e.blockName);
        if (number > d->dimBlockCounter && number < INT32_MAX)
            d->dimBlockCounter = static_cast<std::int32_t>(number);
        e.data.dimension.dimStyleId = c.dimStyles.find(d, TAB_DIMSTYLE, e.styleName);
        break;
    }
    default:
        break;
    }
    // addEntity clears vertices when it takes the buffer as the store's; otherwise it stored a
    // copy or nothing, and the original is freed here.
    detail::addEntity(d, blockId, &e.header, &e.data, &vertices);
    if (vertices)
        GlobalFree(vertices);
}

} // namespace loader

namespace {

using loader::BlockIndex;
using loader::LoadContext;
using loader::NameCache;
using loader::fail;
using loader::storeEntity;
using loader::dimStyleTextStyle;

// Reads entities until the reader's current section or block ends and stores them into blockId, 0
// being model space.
void loadEntities(LoadContext& c, int blockId)
{
    // On the heap, and reused for every entity read.
    auto record = std::make_unique<tag_ENTITYREAD>();
    // The reader stays locked for the whole section, not once per entity.
    auto* r = static_cast<tag_READER*>(GlobalLock(c.reader));
    if (!r)
        return;
    // Unlocks the reader on every way out of this function.
    struct Unlock {
        HGLOBAL h;
        ~Unlock() { GlobalUnlock(h); }
    } unlock{c.reader};
    // Only the first model-space ENTITIES section is offered to the parallel reading; the serial
    // loop below then reads whatever it left, from where the reader stands.
    if (blockId == 0 && r->section == SEC_ENTITIES && !c.entitiesSplit) {
        c.entitiesSplit = true;   // the first ENTITIES section only
        // Bytes still unread; 0 when the position is at or past the end.
        const std::uint64_t bytes = r->position < r->length ? r->length - r->position : 0;
        loader::readEntitiesInParallel(c, r, *record, bytes);
    }
    while (detail::readEntity(r, record.get())) {
        HGLOBAL vertices = nullptr;
        int count = 0;
        if (record->header.type == ENT_POLYLINE)
            vertices = detail::takeVertices(r, &count);
        storeEntity(c, blockId, *record, vertices, count);
    }
}

// Stores each LTYPE, LAYER, STYLE and DIMSTYLE entry of the TABLES section; false only when a
// layer names a line type not yet stored.
bool loadTables(LoadContext& c)
{
    auto entry = std::make_unique<tag_TABLEREAD>();
    tag_DRAWING* d = c.drawing;
    // Emptied so answers remembered before these tables were stored are not reused for later
    // entities.
    c.layers = NameCache();
    c.lineTypes = NameCache();
    c.textStyles = NameCache();
    c.dimStyles = NameCache();
    for (;;) {
        const int table = readerReadTableEntry(c.reader, entry.get());
        if (table == 0) {
            // A table that is not read, an empty table, or the end.
            if (!readerNextTable(c.reader))
                return true;
            continue;
        }
        switch (table) {
        case TAB_LTYPE:
            // A duplicate name or a full table makes the add return 0, and the entry is skipped
            // without an error.
            drawingAddTableEntry(c.handle, &entry->ltype, TAB_LTYPE);
            break;
        case TAB_LAYER: {
            tag_LAYERREAD& l = entry->layer;
            // A fresh cache for each layer, so a line type stored just before is found. An empty
            // line type name also finds 0 and fails the load.
            NameCache lookup;
            const int lineType = lookup.find(d, TAB_LTYPE, l.lineTypeName);
            if (!lineType) {
                fail(c, std::string("layer \"") + l.layer.name + "\" names the line type \"" + l.lineTypeName
                            + "\", which the LTYPE table does not hold");
                return false;
            }
            l.layer.lineTypeId = lineType;
            drawingAddTableEntry(c.handle, &l.layer, TAB_LAYER);
            break;
        }
        case TAB_STYLE:
            drawingAddTableEntry(c.handle, &entry->style, TAB_STYLE);
            break;
        case TAB_DIMSTYLE:
            // Set before adding, since the add refuses a dimension style whose text style id is
            // not stored.
            entry->dimstyle.style.textStyleId = dimStyleTextStyle(d);
            drawingAddTableEntry(c.handle, &entry->dimstyle.style, TAB_DIMSTYLE);
            break;
        default:
            break;
        }
    }
}

} // namespace

// Loads the text DXF at path into the drawing section by section, keeping the drawing locked
// throughout; 1 on success, 0 on any error, with whatever was stored before the error left in the
// drawing.
int drawingLoad(HGLOBAL drawing, const char* path, DxfLoadListener* listener)
{
    auto* d = static_cast<tag_DRAWING*>(GlobalLock(drawing));
    if (!d)
        return 0;
    HGLOBAL reader = readerOpen(path);
    if (!reader) {
        if (listener) {
            // Without a path the listener hears "no file name"; otherwise whyNotRegularFile's
            // reason, or a general message when it gives none.
            const std::string why = path ? win::whyNotRegularFile(path) : std::string("no file name");
            listener->onError(why.empty() ? "the file cannot be opened" : why.c_str(), 0);
        }
        GlobalUnlock(drawing);
        return 0;
    }
    LoadContext c{drawing, reader, d, listener, {}, {}, {}, {}, {}, false};
    bool ok = true;
    // A binary file skips the section loop but still goes through the closing below.
    if (readerIsBinary(reader)) {
        fail(c, "a binary DXF file is not read");
        ok = false;
    }
    readerSetListener(reader, listener);
    bool first = true;
    while (ok) {
        const int section = readerNextSection(reader);
        // Section 0 ends the loop; before any section it means the file is not a text DXF.
        if (section == 0) {
            if (first) {
                fail(c, "no SECTION found: not a text DXF file");
                ok = false;
            }
            break;
        }
        first = false;
        switch (section) {
        case SEC_HEADER: {
            int kind = 0;
            tag_SETTINGDATA value;
            // Kind 0 is skipped; any other kind is stored with the data size settingDataSize
            // gives, which is 0 for kinds it does not list.
            while (readerReadHeaderVariable(reader, &kind, &value)) {
                if (!kind)
                    continue;
                tag_SETTINGHEADER header{};
                header.kind = kind;
                drawingAddSetting(settingDataSize(kind), drawing, &header, &value);
            }
            break;
        }
        case SEC_TABLES:
            ok = loadTables(c);
            break;
        case SEC_BLOCKS: {
            tag_BLOCKREAD read;
            // Each block header is stored, then its entities are read into it.
            while (readerNextBlock(reader, &read)) {
                tag_BLOCKHEADER header{};
                copyText(header.name, kNameSize, read.name);
                header.flags = read.flags;
                std::memcpy(header.base, read.base, sizeof header.base);
                NameCache layers;
                header.layerId = layers.find(d, TAB_LAYER, read.layerName);
                const int id = detail::addBlock(d, &header);
                loadEntities(c, id);
            }
            break;
        }
        case SEC_ENTITIES:
            loadEntities(c, 0);
            break;
        default:
            break;
        }
    }
    // A file cut short inside a section fails even when everything read was stored.
    if (ok && readerEndedInsideSection(reader)) {
        fail(c, "the file ends inside a section: it was cut short");
        ok = false;
    }
    // The listener is detached before closing, and a failed close fails the load.
    readerSetListener(reader, nullptr);
    if (!readerClose(reader))
        ok = false;
    GlobalUnlock(drawing);
    return ok ? 1 : 0;
}

} // namespace CADIO
