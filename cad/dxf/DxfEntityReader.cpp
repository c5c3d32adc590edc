// Entity records of the ENTITIES section and of blocks.

#include "cad/dxf/DxfReader.h"

#include "cad/dxf/DxfLoadListener.h"
#include "cad/dxf/DxfNumber.h"
#include "cad/dxf/DxfText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace CADIO {

namespace {

// True only for a code 0 pair whose value is exactly name; comparing first bytes skips most strcmp
// calls.
bool isValue(const tag_READER* r, const char* name)
{
    return r->code == 0 && r->value[0] == name[0] && std::strcmp(r->value, name) == 0;
}

// Maps a record name to its entity type; 0 means the record is not read, which makes readEntity
// skip it and findEntityStart pass over it. LWPOLYLINE shares ENT_POLYLINE and is told apart later
// by its name.
int entityType(const char* name)
{
    static const struct { const char* name; int type; } kTypes[] = {
        {"LINE", ENT_LINE}, {"POINT", ENT_POINT}, {"CIRCLE", ENT_CIRCLE}, {"ELLIPSE", ENT_ELLIPSE},
        {"TEXT", ENT_TEXT}, {"ARC", ENT_ARC}, {"SOLID", ENT_SOLID}, {"INSERT", ENT_INSERT},
        {"POLYLINE", ENT_POLYLINE}, {"LWPOLYLINE", ENT_POLYLINE}, {"DIMENSION", ENT_DIMENSION},
    };
    for (const auto& t : kTypes)
        if (name[0] == t.name[0] && !std::strcmp(name, t.name))
            return t.type;
    return 0;
}

void notifyEntityName(tag_READER* r)
{
    // Records inside blocks are not reported; only those in the ENTITIES section are.
    if (r->listener && r->section == SEC_ENTITIES)
        r->listener->onEntityName(r->value);
}

// Appends one vertex to the reader's gathering block (grown geometrically).
bool pushVertex(tag_READER* r, tag_VERTEX*& locked, const tag_VERTEX& v)
{
    std::uint32_t& count = r->vertexCount;
    // At the 65th vertex a capacity of 64 becomes 128. A doubled value that wraps below the old
    // one refuses the push, and the vertex is dropped.
    if (count == r->vertexCapacity) {
        const std::uint32_t capacity = r->vertexCapacity ? r->vertexCapacity * 2 : 64;
        if (capacity < r->vertexCapacity)
            return false;
        // The movable block may move when reallocated, so any pointer into it is released first
        // and locked again below.
        if (locked)
            GlobalUnlock(r->vertices);
        locked = nullptr;
        HGLOBAL grown = r->vertices ? GlobalReAlloc(r->vertices, capacity * sizeof(tag_VERTEX), GMEM_MOVEABLE)
                                    : GlobalAlloc(GMEM_MOVEABLE, capacity * sizeof(tag_VERTEX));
        if (!grown)
            return false;
        r->vertices = grown;
        r->vertexCapacity = capacity;
    }
    if (!locked)
        locked = static_cast<tag_VERTEX*>(GlobalLock(r->vertices));
    if (!locked)
        return false;
    locked[count++] = v;
    return true;
}

// Groups every entity shares. False when the code is not one of them.
bool commonGroup(tag_ENTITYREAD* e, int code, const char* v, bool insert)
{
    // Colour is limited to the 16-bit range. For an INSERT, codes 39 and 48 are not taken here and
    // return false so typeGroup sees them.
    switch (code) {
    case 8: copyText(e->layerName, kNameSize, v); return true;
    case 6: copyText(e->lineTypeName, kNameSize, v); return true;
    case 62: e->header.colour = static_cast<std::int16_t>(parseInt(v, -32768, 32767)); return true;
    case 39: if (!insert) e->header.thickness = parseDouble(v); return !insert;
    case 48: if (!insert) e->header.lineTypeScale = parseDouble(v); return !insert;
    default: return false;
    }
}

// Stores a coordinate group (base 10, 11, ... with 20s and 30s) into p.
bool point(int code, int base, const char* v, double* p)
{
    // With base 11, code 11 sets p[0], 21 sets p[1] and 31 sets p[2].
    if (code == base)
        p[0] = parseDouble(v);
    else if (code == base + 10)
        p[1] = parseDouble(v);
    else if (code == base + 20)
        p[2] = parseDouble(v);
    else
        return false;
    return true;
}

void typeGroup(tag_ENTITYREAD* e, int type, int code, const char* v)
{
    // Called only for codes commonGroup did not take; codes a type does not know are ignored.
    tag_ENTITYDATA& d = e->data;
    switch (type) {
    case ENT_LINE:
        point(code, 10, v, d.line.start) || point(code, 11, v, d.line.end);
        break;
    case ENT_POINT:
        // Treats x and the two doubles after it as the three coordinates.
        point(code, 10, v, &d.point.x);
        break;
    case ENT_CIRCLE:
        // Code 40 is the radius only when the code was not a centre coordinate.
        if (!point(code, 10, v, d.circle.centre) && code == 40)
            d.circle.radius = parseDouble(v);
        break;
    case ENT_ELLIPSE:
        if (point(code, 10, v, d.ellipse.centre) || point(code, 11, v, d.ellipse.majorEnd))
            break;
        if (code == 40)
            d.ellipse.ratio = parseDouble(v);
        else if (code == 41)
            d.ellipse.start = parseDouble(v);
        else if (code == 42)
            d.ellipse.end = parseDouble(v);
        break;
    case ENT_TEXT:
        if (point(code, 10, v, d.text.first) || point(code, 11, v, d.text.second))
            break;
        switch (code) {
        case 40: d.text.height = parseDouble(v); break;
        case 41: d.text.widthFactor = parseDouble(v); break;
        case 50: d.text.rotation = parseDouble(v); break;
        case 1: copyText(d.text.text, kNameSize, v); break;
        case 7: copyText(e->styleName, kNameSize, v); break;
        case 72:
            // Code 72 fills the low byte and 73 the high byte; 72 of 1 then 73 of 2 gives 0x0201
            // (513).
            d.text.justification = static_cast<std::int16_t>((d.text.justification & 0xff00) | (parseInt(v, 0, 255) & 0xff));
            break;
        case 73:
            d.text.justification = static_cast<std::int16_t>((d.text.justification & 0x00ff) | ((parseInt(v, 0, 255) & 0xff) << 8));
            break;
        default: break;
        }
        break;
    case ENT_ARC:
        if (point(code, 10, v, d.arc.centre))
            break;
        if (code == 40)
            d.arc.radius = parseDouble(v);
        else if (code == 50)
            d.arc.start = parseDouble(v);
        else if (code == 51)
            d.arc.end = parseDouble(v);
        break;
    case ENT_SOLID:
        // Corners take bases 10 to 13, so code 22 is corner 2's y.
        for (int i = 0; i < 4; ++i)
            if (point(code, 10 + i, v, d.solid.corners[i]))
                break;
        break;
    case ENT_INSERT:
        if (point(code, 10, v, d.insert.point))
            break;
        if (code == 41)
            d.insert.scale[0] = parseDouble(v);
        else if (code == 42)
            d.insert.scale[1] = parseDouble(v);
        else if (code == 43)
            d.insert.scale[2] = parseDouble(v);
        else if (code == 50)
            d.insert.rotation = parseDouble(v);
        else if (code == 2)
            copyText(e->blockName, kNameSize, v);
        break;
    case ENT_POLYLINE:
        if (code == 70)
            d.polyline.flags = parseInt(v, INT32_MIN, INT32_MAX);
        break;
    case ENT_DIMENSION:
        if (point(code, 10, v, d.dimension.definition) || point(code, 13, v, d.dimension.origin1)
            || point(code, 14, v, d.dimension.origin2))
            break;
        switch (code) {
        case 1: copyText(d.dimension.text, kNameSize, v); break;
        // The block name goes both to the read record and to the dimension data.
        case 2: copyText(e->blockName, kNameSize, v); copyText(d.dimension.blockName, kNameSize, v); break;
        case 3: copyText(e->styleName, kNameSize, v); break;
        case 53: d.dimension.angle = parseDouble(v); break;
        default: break;
        }
        break;
    default:
        break;
    }
}

void resetRecord(tag_ENTITYREAD* e, int type)
{
    std::memset(&e->header, 0, sizeof e->header);
    e->header.type = static_cast<std::int16_t>(type);
    // Default colour 256, line type scale 1 and extrusion (0,0,1) hold unless the record's groups
    // change them.
    e->header.colour = 256;
    e->header.lineTypeScale = 1.0;
    e->header.extrusion[2] = 1.0;
    e->layerName[0] = e->lineTypeName[0] = e->styleName[0] = e->blockName[0] = '\0';
    const std::size_t size = entityDataSize(type);
    // Only the type's own data is cleared; a type with no data size clears a polyline's worth.
    std::memset(&e->data, 0, size ? size : sizeof(tag_POLYLINE));
    if (type == ENT_INSERT) {
        e->data.insert.scale[0] = e->data.insert.scale[1] = e->data.insert.scale[2] = 1.0;
    }
}

// Reads the pairs of one record up to the next code 0. False at the end of
// the file (the record is incomplete).
bool readBody(tag_READER* r, tag_ENTITYREAD* e, int type)
{
    const bool insert = type == ENT_INSERT;
    for (;;) {
        // The mark is set before each pair, so a later rewind returns to the code 0 pair that ends
        // this record.
        r->mark = r->position;
        if (!detail::getPair(r))
            return false;
        // On true the current pair is the next record's code 0 and name.
        if (r->code == 0)
            return true;
        if (!commonGroup(e, r->code, r->value, insert))
            typeGroup(e, type, r->code, r->value);
    }
}

// Vertices of a POLYLINE: its VERTEX records up to the first other record.
bool readVertices(tag_READER* r)
{
    tag_VERTEX* locked = nullptr;
    bool complete = true;
    // The loop stops at the first record that is not a VERTEX, such as SEQEND, which readEntity
    // later skips as an unknown record.
    while (isValue(r, "VERTEX")) {
        notifyEntityName(r);
        tag_VERTEX v{};
        for (;;) {
            r->mark = r->position;
            if (!detail::getPair(r)) {
                complete = false;
                break;
            }
            if (r->code == 0)
                break;
            switch (r->code) {
            case 10: v.x = parseDouble(r->value); break;
            case 20: v.y = parseDouble(r->value); break;
            case 30: v.z = parseDouble(r->value); break;
            case 42: v.bulge = parseDouble(r->value); break;
            default: break;
            }
        }
        // A vertex cut short by the end of the file is not kept.
        if (!complete)
            break;
        // When a vertex cannot be stored, gathering stops and the remaining VERTEX records are
        // left unread here.
        if (!pushVertex(r, locked, v))
            break;
    }
    if (locked)
        GlobalUnlock(r->vertices);
    return complete;
}

// An LWPOLYLINE: group 10 starts a vertex, 20 is its y; the rest are
// properties or skipped.
bool readLightweight(tag_READER* r, tag_ENTITYREAD* e)
{
    tag_VERTEX* locked = nullptr;
    tag_VERTEX v{};
    bool open = false;
    bool complete = true;
    for (;;) {
        r->mark = r->position;
        // Most pairs are coordinates: their numbers read straight.
        double number = 0.0;
        // Code 10 and 20 pairs come back already parsed; any other pair is read again as text.
        const bool plain = detail::getNumberPair(r, 10, 20, number);
        if (!plain && !detail::getPair(r)) {
            complete = false;
            break;
        }
        if (r->code == 0)
            break;
        // Each code 10 closes the previous vertex, which is pushed only now; a vertex that cannot
        // be stored is dropped and the new one still starts.
        if (r->code == 10) {
            if (open && !pushVertex(r, locked, v))
                open = false;
            v = tag_VERTEX{};
            v.x = plain ? number : parseDouble(r->value);
            open = true;
        } else if (r->code == 20) {
            v.y = plain ? number : parseDouble(r->value);
        } else if (!commonGroup(e, r->code, r->value, false) && r->code == 70) {
            e->data.polyline.flags = parseInt(r->value, INT32_MIN, INT32_MAX);
        }
    }
    // The last vertex has no following 10 to close it, so it is pushed here; after a truncated
    // record it is lost.
    if (complete && open)
        pushVertex(r, locked, v);
    if (locked)
        GlobalUnlock(r->vertices);
    return complete;
}

} // namespace

HGLOBAL readerTakeVertices(HGLOBAL reader, int* count)
{
    *count = 0;
    // Count stays 0 and nothing is returned when the reader cannot be locked.
    auto* r = static_cast<tag_READER*>(GlobalLock(reader));
    if (!r)
        return nullptr;
    HGLOBAL taken = detail::takeVertices(r, count);
    GlobalUnlock(reader);
    return taken;
}

HGLOBAL detail::takeVertices(tag_READER* r, int* count)
{
    *count = 0;
    HGLOBAL taken = nullptr;
    const std::uint32_t n = r->vertexCount;
    if (n > 0 && r->vertices) {
        // The new block holds exactly n vertices and is the caller's to free; the reader keeps its
        // own block and capacity for the next record.
        taken = GlobalAlloc(GMEM_MOVEABLE, n * sizeof(tag_VERTEX));
        auto* dst = taken ? static_cast<tag_VERTEX*>(GlobalLock(taken)) : nullptr;
        const auto* src = static_cast<const tag_VERTEX*>(GlobalLock(r->vertices));
        if (dst && src) {
            // Stored order is the reverse of reading order.
            for (std::uint32_t i = 0; i < n; ++i)
                dst[i] = src[n - 1 - i];
            *count = static_cast<int>(n);
        }
        if (src)
            GlobalUnlock(r->vertices);
        if (dst)
            GlobalUnlock(taken);
        // A copy that could not be made returns no block.
        if (!*count && taken) {
            GlobalFree(taken);
            taken = nullptr;
        }
    }
    // Cleared even when nothing was copied, so the vertices never go to a later record.
    r->vertexCount = 0;
    return taken;
}

std::uint64_t detail::findEntityStart(const tag_READER* r, std::uint64_t from)
{
    constexpr std::size_t kStretch = kSeamStretch;
    // Reads at most one stretch from absolute offset from with pread, so the FILE stream's own
    // position is left alone.
    char buffer[kStretch];
    if (from >= r->length)
        return 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kStretch, r->length - from));
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fileno(r->file), buffer + got, want - got, static_cast<off_t>(from + got));
        // An interrupted read is retried; a short or failed read leaves only what arrived.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    const char* const end = buffer + got;
    // The end of the line at p (its first ending byte), or null when the
    // stretch ends first; next is where the following line starts.
    auto lineEnd = [end](const char* p, const char*& next) -> const char* {
        while (p < end && *p != '\r' && *p != '\n')
            ++p;
        // One byte past the ending must be present, so a CR whose LF falls outside the stretch is
        // not taken as a full ending.
        if (p + 1 >= end)
            return nullptr;   // the ending (and what follows it) not all here
        next = p + (*p == '\r' && p[1] == '\n' ? 2 : 1);
        return p;
    };
    // Lines are only known to start after an ending.
    const char* line = nullptr;
    // from may fall inside a line, so the first partial line is passed over.
    if (!lineEnd(buffer, line))
        return 0;
    for (;;) {
        const char* valueLine = nullptr;
        const char* codeEnd = lineEnd(line, valueLine);
        if (!codeEnd)
            return 0;
        const char* p = line;
        while (p < codeEnd && (*p == ' ' || *p == '\t'))
            ++p;
        // A code line is exactly "0" after leading spaces or tabs; the next line must name a read
        // entity type.
        if (codeEnd - p == 1 && *p == '0') {
            const char* after = nullptr;
            const char* valueEnd = lineEnd(valueLine, after);
            if (!valueEnd)
                return 0;
            // All read entity names are shorter than 16 bytes, so longer values cannot match.
            char name[16];
            const std::size_t length = static_cast<std::size_t>(valueEnd - valueLine);
            if (length < sizeof name) {
                std::memcpy(name, valueLine, length);
                name[length] = '\0';
                if (entityType(name))
                    return from + static_cast<std::uint64_t>(line - buffer);
            }
        }
        // Steps one line, not one pair, because pair alignment after the skipped partial line is
        // unknown.
        line = valueLine;
    }
}

std::size_t entityDataSize(int type)
{
    // 0 for unknown types; resetRecord relies on it.
    switch (type) {
    case ENT_LINE: return sizeof(tag_LINE);
    case ENT_POINT: return sizeof(tag_POINT);
    case ENT_CIRCLE: return sizeof(tag_CIRCLE);
    case ENT_ELLIPSE: return sizeof(tag_ELLIPSE);
    case ENT_TEXT: return sizeof(tag_TEXT);
    case ENT_ARC: return sizeof(tag_ARC);
    case ENT_SOLID: return sizeof(tag_SOLID);
    case ENT_INSERT: return sizeof(tag_INSERT);
    case ENT_POLYLINE: return sizeof(tag_POLYLINE);
    case ENT_DIMENSION: return sizeof(tag_DIMENSION);
    default: return 0;
    }
}

int readerReadEntity(HGLOBAL reader, tag_ENTITYREAD* record)
{
    auto* r = static_cast<tag_READER*>(GlobalLock(reader));
    if (!r)
        return 0;
    const int read = detail::readEntity(r, record);
    GlobalUnlock(reader);
    return read;
}

int detail::readEntity(tag_READER* r, tag_ENTITYREAD* record)
{
    // Entities are read only in the ENTITIES section or inside an open block.
    if (!(r->section == SEC_ENTITIES || (r->section == SEC_BLOCKS && r->inBlock)))
        return 0;
    r->mark = r->position;
    if (!detail::getPair(r)) {
        r->section = SEC_NONE;
        r->inBlock = 0;
        return 0;
    }
    // The first pair must start a record; otherwise it is put back and nothing is read.
    if (r->code != 0) {
        detail::rewind(r);
        return 0;
    }
    const bool inBlocks = r->section == SEC_BLOCKS;
    int type = 0;
    for (;;) {
        if (isValue(r, "ENDSEC")) {
            r->section = SEC_NONE;
            r->inBlock = 0;
            return 0;
        }
        // Closing a block leaves the section open unless ENDSEC or the end of the file follows;
        // any other record is put back for the next reader.
        if (inBlocks && isValue(r, "ENDBLK")) {
            r->inBlock = 0;
            if (!detail::skipToNextRecord(r) || isValue(r, "ENDSEC"))
                r->section = SEC_NONE;
            else
                detail::rewind(r);
            return 0;
        }
        notifyEntityName(r);
        type = entityType(r->value);
        if (type)
            break;
        // A record that is not read: pass over its pairs, try the next name.
        if (!detail::skipToNextRecord(r)) {
            r->section = SEC_NONE;
            r->inBlock = 0;
            return 0;
        }
        // Checked only after an unread record has been skipped, when its code 0 pair lies at the
        // stop offset.
        if (r->stopAt && r->mark == r->stopAt) {
            // A part's reader stops at the next part's first record.
            detail::rewind(r);
            return 0;
        }
    }

    const bool lightweight = type == ENT_POLYLINE && !std::strcmp(r->value, "LWPOLYLINE");
    resetRecord(record, type);
    // Vertices of an earlier record are dropped so only this record's are gathered.
    r->vertexCount = 0;
    bool complete;
    if (lightweight) {
        complete = readLightweight(r, record);
    } else {
        complete = readBody(r, record, type);
        if (complete && type == ENT_POLYLINE)
            complete = readVertices(r);
    }
    if (!complete) {
        // The file ended inside the record: it ends the record and the
        // section; what was read of it is kept.
        r->section = SEC_NONE;
        r->inBlock = 0;
        // Returns 1 so the caller still stores the partial record.
        return 1;
    }
    // A block's last entity may be followed by ENDBLK, which is consumed here and closes the
    // block.
    if (inBlocks) {
        if (!isValue(r, "ENDBLK")) {
            detail::rewind(r);
            return 1;
        }
        r->inBlock = 0;
        if (!detail::skipToNextRecord(r)) {
            r->section = SEC_NONE;
            return 1;
        }
    }
    if (isValue(r, "ENDSEC"))
        r->section = SEC_NONE;
    else
        detail::rewind(r);
    return 1;
}

} // namespace CADIO
