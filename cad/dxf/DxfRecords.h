#pragma once
// Records of the DXF engine: table entries, block headers, settings and
// entities as the reader delivers them and the drawing store keeps them.
// Plain data, copied byte-wise into and out of the store's record lists.

#include "platform/win/GlobalMemory.h"

#include <cstdint>

namespace CADIO {

constexpr int kNameSize = 512;       // stored names and texts: 511 characters
constexpr int kArrowNameSize = 16;   // DIMSTYLE arrowhead names: 15 characters
constexpr int kMaxDashes = 30;
constexpr int kMaxTableEntries = 128;
constexpr int kMaxDimStyles = 64;
constexpr int kMaxBlocks = 256;

// Section codes of the reader.
enum : int { SEC_NONE = 0, SEC_HEADER = 1, SEC_TABLES = 4, SEC_BLOCKS = 8, SEC_ENTITIES = 16, SEC_OTHER = 64 };
// Table codes; 0 as a search table means every table.
enum : int { TAB_NONE = 0, TAB_DIMSTYLE = 4, TAB_LAYER = 8, TAB_LTYPE = 16, TAB_STYLE = 32, TAB_OTHER = 512 };
// Find modes.
enum : int { FIND_FIRST = 1, FIND_LAST = 2, FIND_NEXT = 4, FIND_PREVIOUS = 8, FIND_BYNAME = 512, FIND_BYID = 1024 };
// Entity type codes.
enum : int {
    ENT_LINE = 1, ENT_POINT = 2, ENT_CIRCLE = 3, ENT_ELLIPSE = 5, ENT_TEXT = 7, ENT_ARC = 8,
    ENT_SOLID = 11, ENT_INSERT = 14, ENT_POLYLINE = 19, ENT_DIMENSION = 23
};
// Setting kinds of header variables.
enum : int {
    SET_CADVER = 200, SET_EXTMAX = 201, SET_EXTMIN = 202, SET_INSUNITS = 203,
    SET_LIMMAX = 204, SET_LIMMIN = 205, SET_LUNITS = 206
};

// The common start of every table entry: lookups by id and name read it.
struct tag_TABLEENTRY {
    std::int32_t id;
    char name[kNameSize];
};

struct tag_LAYER {
    std::int32_t id;
    char name[kNameSize];
    std::uint8_t flags;
    std::int16_t colour;
    std::int32_t lineTypeId;
};

struct tag_LTYPE {
    std::int32_t id;
    char name[kNameSize];
    std::uint8_t flags;
    char description[kNameSize];
    std::int32_t elementCount;
    double patternLength;
    double dashes[kMaxDashes];
};

struct tag_STYLE {
    std::int32_t id;
    char name[kNameSize];
    std::uint8_t flags;
    std::uint8_t generationFlags;
    char fontFile[kNameSize];
    double fixedHeight;
    double widthFactor;
    double lastHeight;
    double obliqueAngle;
};

struct tag_DIMSTYLE {
    std::int32_t id;
    char name[kNameSize];
    std::uint8_t flags;
    double arrowSize;             // DIMASZ
    char arrow1[kArrowNameSize];  // DIMBLK1
    char arrow2[kArrowNameSize];  // DIMBLK2
    std::int16_t dimLineColour;   // DIMCLRD
    std::int16_t extLineColour;   // DIMCLRE
    std::int16_t textColour;      // DIMCLRT
    double dimLineExtension;      // DIMDLE
    double extLineExtension;      // DIMEXE
    double extLineOffset;         // DIMEXO
    double textGap;               // DIMGAP
    double textHeight;            // DIMTXT
    std::uint8_t textPlacement;   // DIMTAD
    std::int32_t textStyleId;
};

// A DIMSTYLE entry as read, before its text style is resolved.
struct tag_DIMSTYLEREAD {
    tag_DIMSTYLE style;
    std::int32_t textStyleRef;    // group 340, kept as read
};

// A LAYER entry as read carries its line type by name.
struct tag_LAYERREAD {
    tag_LAYER layer;
    char lineTypeName[kNameSize];
};

// Whichever table entry the reader delivers.
union tag_TABLEREAD {
    tag_TABLEENTRY common;
    tag_LAYERREAD layer;
    tag_LTYPE ltype;
    tag_STYLE style;
    tag_DIMSTYLEREAD dimstyle;
};

struct tag_BLOCKHEADER {
    std::int32_t id;
    char name[kNameSize];
    std::uint8_t flags;
    double base[3];
    std::int32_t layerId;
};

// A block header as read: names not yet resolved.
struct tag_BLOCKREAD {
    char name[kNameSize];
    char layerName[kNameSize];
    std::uint8_t flags;
    double base[3];
};

struct tag_SETTINGHEADER {
    std::int32_t kind;
    std::int32_t id;
    std::uint64_t previous;
    std::uint64_t end;
};

struct tag_CADVER { char text[kNameSize]; };
struct tag_POINT3 { double x, y, z; };
using tag_EXTMAX = tag_POINT3;
using tag_EXTMIN = tag_POINT3;
using tag_LIMMAX = tag_POINT3;
using tag_LIMMIN = tag_POINT3;
struct tag_INSUNITS { std::int16_t value; };
struct tag_LUNITS { std::int16_t value; };

// Any setting's data.
union tag_SETTINGDATA {
    tag_CADVER version;
    tag_POINT3 point;
    std::int16_t value;
};

struct tag_ENTITYHEADER {
    std::int16_t type;
    std::int32_t id;
    std::int32_t layerId;
    std::int32_t lineTypeId;
    std::int32_t deleted;
    std::int16_t colour;          // 0 BYBLOCK, 256 BYLAYER
    double thickness;
    double lineTypeScale;
    double extrusion[3];
    std::int32_t reserved;
    std::uint64_t previous;
    std::uint64_t end;
};

struct tag_LINE { double start[3]; double end[3]; };
struct tag_POINT { double x, y, z; };
struct tag_CIRCLE { double centre[3]; double radius; };
struct tag_ELLIPSE { double centre[3]; double majorEnd[3]; double ratio; double start; double end; };
struct tag_ARC { double centre[3]; double radius; double start; double end; };
struct tag_SOLID { double corners[4][3]; };
struct tag_TEXT {
    double first[3];
    double height;
    double rotation;
    double widthFactor;
    std::int16_t justification;   // horizontal code low byte, vertical high byte
    double second[3];
    std::int32_t styleId;
    char text[kNameSize];
};
struct tag_INSERT { double point[3]; double scale[3]; double rotation; std::int32_t blockId; };
struct tag_VERTEX { double x, y, z, bulge; };
struct tag_POLYLINE {
    HGLOBAL vertices;             // tag_VERTEX array owned by the drawing once stored
    std::int32_t count;
    std::int32_t flags;           // bit 0: closed
};
struct tag_DIMENSION {
    double origin1[3];
    double origin2[3];
    double angle;
    double definition[3];
    char text[kNameSize];
    char blockName[kNameSize];
    std::int32_t blockId;
    std::int32_t dimStyleId;
};

// Whichever entity data record.
union tag_ENTITYDATA {
    tag_LINE line;
    tag_POINT point;
    tag_CIRCLE circle;
    tag_ELLIPSE ellipse;
    tag_ARC arc;
    tag_SOLID solid;
    tag_TEXT text;
    tag_INSERT insert;
    tag_POLYLINE polyline;
    tag_DIMENSION dimension;
};

// An entity as read: common groups by name, the data record of its type.
struct tag_ENTITYREAD {
    tag_ENTITYHEADER header;
    char layerName[kNameSize];
    char lineTypeName[kNameSize];
    char styleName[kNameSize];      // TEXT group 7, DIMENSION group 3
    char blockName[kNameSize];      // INSERT and DIMENSION group 2
    tag_ENTITYDATA data;
};

// Size of a type's data record; 0 for a type the store does not keep.
std::size_t entityDataSize(int type);

} // namespace CADIO
