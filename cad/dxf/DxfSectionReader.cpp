// Tables, blocks and header variables read through the DXF pair reader.
#include "cad/dxf/DxfReader.h"
#include "cad/dxf/DxfReaderLock.h"

#include "cad/dxf/DxfLoadListener.h"
#include "cad/dxf/DxfNumber.h"
#include "cad/dxf/DxfText.h"

#include <cstring>

namespace CADIO {

using reader_detail::isValue;
using reader_detail::LockedReader;

namespace {

// Maps a table's name pair to its table code. Any name other than the four listed gives TAB_OTHER,
// which entryName has no entry name for, so readerReadTableEntry delivers no entries from such a
// table.
int classifyTable(const char* name)
{
    if (!std::strcmp(name, "LAYER"))
        return TAB_LAYER;
    if (!std::strcmp(name, "LTYPE"))
        return TAB_LTYPE;
    if (!std::strcmp(name, "STYLE"))
        return TAB_STYLE;
    if (!std::strcmp(name, "DIMSTYLE"))
        return TAB_DIMSTYLE;
    return TAB_OTHER;
}

// The entry records of a table repeat the table's own name as their "0 NAME" pair. This gives the
// name that readerReadTableEntry searches for.
const char* entryName(int table)
{
    switch (table) {
    case TAB_LAYER: return "LAYER";
    case TAB_LTYPE: return "LTYPE";
    case TAB_STYLE: return "STYLE";
    case TAB_DIMSTYLE: return "DIMSTYLE";
    default: return nullptr;
    }
}

// The int16 range is passed as parseInt's bounds before the cast to 16 bits.
std::int16_t readInt16(const char* text) { return static_cast<std::int16_t>(parseInt(text, -32768, 32767)); }
// Only the low byte is kept: a value of 257 reads as 1.
std::uint8_t readFlags8(const char* text) { return static_cast<std::uint8_t>(parseInt(text, INT32_MIN, INT32_MAX) & 0xff); }

// After "0 ENDTAB" or the end of a block: when "0 ENDSEC" follows, the
// section is over; otherwise the position returns to that pair.
void endSectionIfNext(tag_READER* r)
{
    // The mark is set before the look-ahead so that rewind can step back to this pair when it is
    // not ENDSEC. At the end of the file, the section is simply over.
    r->mark = r->position;
    if (!detail::getPair(r)) {
        r->section = SEC_NONE;
        return;
    }
    if (isValue(r, "ENDSEC"))
        r->section = SEC_NONE;
    else
        detail::rewind(r);
}

// Stores one group of a table entry into the member of the union that the table selects; groups
// that no case names are dropped. dashes counts every group 49 seen for this entry, including
// those past the stored 30.
void storeTableGroup(int table, int code, const char* v, tag_TABLEREAD* e, int& dashes)
{
    switch (table) {
    case TAB_LAYER: {
        tag_LAYERREAD& l = e->layer;
        switch (code) {
        case 2: copyText(l.layer.name, kNameSize, v); break;
        case 6: copyText(l.lineTypeName, kNameSize, v); break;
        case 62: l.layer.colour = readInt16(v); break;
        case 70: l.layer.flags = readFlags8(v); break;
        default: break;
        }
        break;
    }
    case TAB_LTYPE: {
        tag_LTYPE& l = e->ltype;
        switch (code) {
        case 2: copyText(l.name, kNameSize, v); break;
        case 3: copyText(l.description, kNameSize, v); break;
        case 40: l.patternLength = parseDouble(v); break;
        case 49:
            // Dash lengths beyond the 30 kept are read and dropped.
            if (dashes < kMaxDashes)
                l.dashes[dashes] = parseDouble(v);
            ++dashes;
            break;
        case 70: l.flags = readFlags8(v); break;
        // The element count is read with parseInt bounds of 0 and kMaxDashes.
        case 73: l.elementCount = parseInt(v, 0, kMaxDashes); break;
        default: break;
        }
        break;
    }
    case TAB_STYLE: {
        tag_STYLE& s = e->style;
        switch (code) {
        case 2: copyText(s.name, kNameSize, v); break;
        case 3: copyText(s.fontFile, kNameSize, v); break;
        case 40: s.fixedHeight = parseDouble(v); break;
        case 41: s.widthFactor = parseDouble(v); break;
        case 42: s.lastHeight = parseDouble(v); break;
        case 50: s.obliqueAngle = parseDouble(v); break;
        case 70: s.flags = readFlags8(v); break;
        case 71: s.generationFlags = readFlags8(v); break;
        default: break;
        }
        break;
    }
    case TAB_DIMSTYLE: {
        tag_DIMSTYLE& d = e->dimstyle.style;
        switch (code) {
        case 2: copyText(d.name, kNameSize, v); break;
        case 6: copyText(d.arrow1, kArrowNameSize, v); break;
        case 7: copyText(d.arrow2, kArrowNameSize, v); break;
        case 41: d.arrowSize = parseDouble(v); break;
        case 42: d.extLineOffset = parseDouble(v); break;
        case 44: d.extLineExtension = parseDouble(v); break;
        case 46: d.dimLineExtension = parseDouble(v); break;
        case 70: d.flags = readFlags8(v); break;
        case 77: d.textPlacement = readFlags8(v); break;
        case 140: d.textHeight = parseDouble(v); break;
        case 147: d.textGap = parseDouble(v); break;
        case 176: d.dimLineColour = readInt16(v); break;
        case 177: d.extLineColour = readInt16(v); break;
        case 178: d.textColour = readInt16(v); break;
        // The text style is kept as the raw group-340 number in textStyleRef;
        // tag_DIMSTYLE.textStyleId is not set here.
        case 340: e->dimstyle.textStyleRef = parseInt(v, INT32_MIN, INT32_MAX); break;
        default: break;
        }
        break;
    }
    default: break;
    }
}

// Table searches stop at "0 ENDSEC". A result other than 1, or the end of the file, leaves the
// reader outside any section.
int nextTable(tag_READER* r)
{
    if (r->section != SEC_TABLES)
        return 0;
    r->table = TAB_NONE;
    const int found = detail::findPair(r, "TABLE", "ENDSEC");
    // The pair after "0 TABLE" is taken as the table's name whatever its group code, and its value
    // is classified.
    if (found != 1 || !detail::getPair(r)) {
        r->section = SEC_NONE;
        return 0;
    }
    r->table = classifyTable(r->value);
    return r->table;
}

} // namespace

int readerNextTable(HGLOBAL reader)
{
    LockedReader r(reader);
    return r ? nextTable(r.get()) : 0;
}

int readerReadTableEntry(HGLOBAL reader, void* entry)
{
    LockedReader r(reader);
    if (!r || r->section != SEC_TABLES)
        return 0;
    // With no current table, the next table is opened first. So the first call in a TABLES section
    // needs no separate readerNextTable.
    if (r->table == TAB_NONE && !nextTable(r.get()))
        return 0;
    const int table = r->table;
    const char* name = entryName(table);
    if (!name)
        return 0;
    // Entries are searched only up to the end of their table.
    const int found = detail::findPair(r.get(), name, "ENDTAB");
    // When the search fails, the table is over. A result of 0, or a stop on "0 ENDSEC", ends the
    // section. Otherwise endSectionIfNext checks whether ENDSEC follows.
    if (found != 1) {
        r->table = TAB_NONE;
        if (found == 0 || isValue(r.get(), "ENDSEC"))
            r->section = SEC_NONE;
        else
            endSectionIfNext(r.get());
        return 0;
    }
    auto* e = static_cast<tag_TABLEREAD*>(entry);
    // The whole union is zeroed, so any group the entry lacks reads as 0 or an empty name.
    std::memset(e, 0, sizeof(tag_TABLEREAD));
    int dashes = 0;
    for (;;) {
        // The mark before each pair lets the rewind after the loop put back the code-0 pair that
        // ended the entry, so the next search starts on it.
        r->mark = r->position;
        if (!detail::getPair(r.get()) || r->code == 0)
            break;
        storeTableGroup(table, r->code, r->value, e, dashes);
    }
    detail::rewind(r.get());
    // Look ahead: the end of the table, and of the section.
    r->mark = r->position;
    // If ENDTAB comes straight after the entry, it is consumed here. The table is then cleared,
    // and the next call opens the following table or finds the section's end.
    if (detail::getPair(r.get()) && isValue(r.get(), "ENDTAB")) {
        r->table = TAB_NONE;
        endSectionIfNext(r.get());
    } else {
        detail::rewind(r.get());
    }
    return table;
}

int readerNextBlock(HGLOBAL reader, tag_BLOCKREAD* header)
{
    LockedReader r(reader);
    if (!r || r->section != SEC_BLOCKS)
        return 0;
    r->inBlock = 0;
    // Each call starts outside any block. inBlock is set only when the block has content.
    const int found = detail::findPair(r.get(), "BLOCK", "ENDSEC");
    if (found != 1) {
        r->section = SEC_NONE;
        return 0;
    }
    std::memset(header, 0, sizeof(tag_BLOCKREAD));
    bool ended = false;
    for (;;) {
        r->mark = r->position;
        if (!detail::getPair(r.get())) {
            ended = true;
            break;
        }
        if (r->code == 0)
            break;
        switch (r->code) {
        case 2:
        // Groups 2 and 3 both carry the name; whichever comes last in the header wins.
        case 3: copyText(header->name, kNameSize, r->value); break;
        case 8: copyText(header->layerName, kNameSize, r->value); break;
        case 70: header->flags = readFlags8(r->value); break;
        // The base point is read with parseIntegerPart, not with parseDouble as the table groups
        // are.
        case 10: header->base[0] = parseIntegerPart(r->value); break;
        case 20: header->base[1] = parseIntegerPart(r->value); break;
        case 30: header->base[2] = parseIntegerPart(r->value); break;
        default: break;
        }
    }
    // When the file ends inside the header, the header read so far is still delivered (1), but the
    // section is closed.
    if (ended) {
        r->section = SEC_NONE;
        return 1;
    }
    // A block with content: its first code-0 pair is put back and inBlock is set, so
    // readerReadEntity reads the block's entities from there.
    if (std::strcmp(r->value, "ENDBLK") != 0) {
        detail::rewind(r.get());
        r->inBlock = 1;
        return 1;
    }
    // An empty block: pass over its ENDBLK record.
    if (!detail::skipToNextRecord(r.get()))
        r->section = SEC_NONE;
    else if (isValue(r.get(), "ENDSEC"))
        r->section = SEC_NONE;
    else
        detail::rewind(r.get());
    // An empty block still returns 1 with inBlock left at 0. After ENDBLK, the next record is
    // rewound to unless it is ENDSEC.
    return 1;
}

int readerReadHeaderVariable(HGLOBAL reader, int* kind, tag_SETTINGDATA* value)
{
    LockedReader r(reader);
    if (!r || r->section != SEC_HEADER)
        return 0;
    *kind = 0;
    r->mark = r->position;
    // At the end of the file or at any code-0 pair, the header is over. Only a record other than
    // ENDSEC is rewound to, so the next section search sees it.
    if (!detail::getPair(r.get())) {
        r->section = SEC_NONE;
        return 0;
    }
    if (r->code == 0) {
        // The end of the header; any other record starts what follows it.
        if (std::strcmp(r->value, "ENDSEC") != 0)
            detail::rewind(r.get());
        r->section = SEC_NONE;
        return 0;
    }
    // A pair that starts no variable returns 1 with kind 0, so a caller loops until 0 is returned.
    if (r->code != 9)
        return 1;
    char name[kCodeLineSize];
    // The name is copied into a kCodeLineSize buffer before it is compared against the seven known
    // variable names.
    copyText(name, sizeof name, r->value);
    int found = 0;
    if (!std::strcmp(name, "$ACADVER"))
        found = SET_CADVER;
    else if (!std::strcmp(name, "$EXTMAX"))
        found = SET_EXTMAX;
    else if (!std::strcmp(name, "$EXTMIN"))
        found = SET_EXTMIN;
    else if (!std::strcmp(name, "$INSUNITS"))
        found = SET_INSUNITS;
    else if (!std::strcmp(name, "$LIMMAX"))
        found = SET_LIMMAX;
    else if (!std::strcmp(name, "$LIMMIN"))
        found = SET_LIMMIN;
    else if (!std::strcmp(name, "$LUNITS"))
        found = SET_LUNITS;
    // An unknown variable also returns 1 with kind 0. Its value groups are then passed over one
    // pair per call by the code-9 test above.
    if (!found)
        return 1;
    std::memset(value, 0, sizeof(tag_SETTINGDATA));
    for (;;) {
        r->mark = r->position;
        // Groups are gathered until the next variable (code 9), a code-0 pair or the end of the
        // file. The pair that stopped the loop is rewound to after it.
        if (!detail::getPair(r.get()) || r->code == 9 || r->code == 0)
            break;
        const char* v = r->value;
        switch (found) {
        case SET_CADVER:
            if (r->code == 1) {
                // The stored version is versionText of the raw value, while the listener receives
                // the raw value itself.
                copyText(value->version.text, kNameSize, versionText(v));
                if (r->listener)
                    r->listener->onVersion(v);
            }
            break;
        case SET_EXTMAX:
        case SET_EXTMIN:
            if (r->code == 10)
                value->point.x = parseIntegerPart(v);
            else if (r->code == 20)
                value->point.y = parseIntegerPart(v);
            else if (r->code == 30)
                value->point.z = parseIntegerPart(v);
            break;
        case SET_LIMMAX:
        case SET_LIMMIN:
            // Limits take only x and y; a group 30 under $LIMMAX or $LIMMIN is dropped, leaving z
            // at 0.
            if (r->code == 10)
                value->point.x = parseIntegerPart(v);
            else if (r->code == 20)
                value->point.y = parseIntegerPart(v);
            break;
        default:
            // $INSUNITS and $LUNITS both take their number from group 70.
            if (r->code == 70)
                value->value = readInt16(v);
            break;
        }
    }
    detail::rewind(r.get());
    *kind = found;
    return 1;
}

} // namespace CADIO
