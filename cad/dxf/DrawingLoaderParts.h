#pragma once
// Internal to the DXF drawing loader's files: name lookups, the load's
// context, and the parallel reading of a large ENTITIES section.

#include "cad/dxf/DrawingStore.h"
#include "cad/dxf/DxfLoadListener.h"
#include "cad/dxf/DxfReader.h"
#include "cad/dxf/DxfText.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

namespace CADIO {
namespace loader {

// Resolves symbol names to ids, remembering the last few answers: entities
// mostly name a few layers and line types, often in turn.
class NameCache {
public:
    int find(tag_DRAWING* d, int table, const char* name)
    {
        if (!name[0])
            return 0;
        for (const Answer& a : mAnswers)
            if (a.table == table && a.name[0] == name[0] && std::strcmp(a.name, name) == 0)
                return a.id;
        int id = 0;
        const tag_TABLEENTRY* e = nullptr;
        int count = 0;
        std::size_t stride = 0;
        switch (table) {
        case TAB_LAYER: e = &reinterpret_cast<const tag_TABLEENTRY&>(d->layers[0]); count = d->layerCount; stride = sizeof(tag_LAYER); break;
        case TAB_LTYPE: e = &reinterpret_cast<const tag_TABLEENTRY&>(d->ltypes[0]); count = d->ltypeCount; stride = sizeof(tag_LTYPE); break;
        case TAB_STYLE: e = &reinterpret_cast<const tag_TABLEENTRY&>(d->styles[0]); count = d->styleCount; stride = sizeof(tag_STYLE); break;
        case TAB_DIMSTYLE: e = &reinterpret_cast<const tag_TABLEENTRY&>(d->dimstyles[0]); count = d->dimstyleCount; stride = sizeof(tag_DIMSTYLE); break;
        default: return 0;
        }
        const char* base = reinterpret_cast<const char*>(e);
        for (int i = 0; i < count; ++i) {
            const auto* entry = reinterpret_cast<const tag_TABLEENTRY*>(base + stride * static_cast<std::size_t>(i));
            if (sameName(entry->name, name))
                id = entry->id;   // the last match wins
        }
        Answer& a = mAnswers[mNext];
        mNext = (mNext + 1) % kAnswers;
        a.table = table;
        copyText(a.name, sizeof a.name, name);
        a.id = id;
        return id;
    }

private:
    static constexpr int kAnswers = 4;
    struct Answer {
        int table = 0;   // 0: no answer yet
        char name[kNameSize] = {};
        int id = 0;
    };
    Answer mAnswers[kAnswers];
    int mNext = 0;
};

// Block ids by name (compared without case, as the store compares them).
// Block names are unique in the store and blocks are only ever added, so
// the index catches up with the blocks added since it last looked.
class BlockIndex {
public:
    int find(const tag_DRAWING* d, const char* name)
    {
        if (!name[0])
            return 0;
        for (; mIndexed < d->blockCount; ++mIndexed) {
            const tag_BLOCKHEADER& h = d->blocks[mIndexed].header;
            mIds.emplace(folded(h.name), h.id);
        }
        return known(name);
    }
    // Indexes every block the drawing holds now.
    void catchUp(const tag_DRAWING* d) { find(d, " "); }
    // Only among the blocks indexed so far; safe from several threads.
    int known(const char* name) const
    {
        if (!name[0])
            return 0;
        const auto it = mIds.find(folded(name));
        return it == mIds.end() ? 0 : it->second;
    }

private:
    static std::string folded(const char* name)
    {
        std::string s(name);
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    }
    std::unordered_map<std::string, int> mIds;
    int mIndexed = 0;
};

struct LoadContext {
    HGLOBAL handle;
    HGLOBAL reader;
    tag_DRAWING* drawing;
    DxfLoadListener* listener;
    NameCache layers;
    NameCache lineTypes;
    NameCache textStyles;
    NameCache dimStyles;
    BlockIndex blocks;
    bool entitiesSplit;   // the first ENTITIES section was offered to the reading threads
};

void fail(LoadContext& c, const std::string& message);
// Resolves the names of one entity as read and stores it, or drops it as
// the reading drops it. vertices (a POLYLINE's, count of them) become the
// store's or are freed.
void storeEntity(LoadContext& c, int blockId, tag_ENTITYREAD& e, HGLOBAL vertices, int count);
// Reads what it can of an ENTITIES section of the given bytes in parallel
// stretches and stores it, leaving the reader where that reading stopped;
// reads nothing when the section is too small to split or no thread starts.
void readEntitiesInParallel(LoadContext& c, tag_READER* r, tag_ENTITYREAD& e, std::uint64_t bytes);

} // namespace loader
} // namespace CADIO
