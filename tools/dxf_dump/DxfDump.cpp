/*
 * Loads a DXF file into a drawing handle while a Collector listener records the version text, a
 * count per entity name and the first load error. It then queries the loaded drawing and prints
 * the version, the extents and limits, the unit settings, line types, layers with their line type
 * names, text and dimension styles, blocks with their entity counts, and last the collected name
 * counts. The settings are walked twice so the version line comes first whatever order the
 * settings are stored in. The drawing is destroyed after a failed load, and after a successful one
 * only when release is true.
 */
#include "tools/dxf_dump/DxfDump.h"

#include "cad/dxf/DrawingStore.h"
#include "cad/dxf/DxfLoadListener.h"

#include <cstring>
#include <map>

namespace dxfdump {

namespace {

// Filled through the listener callbacks during drawingLoad and read only after it returns.
class Collector : public CADIO::DxfLoadListener {
public:
    void onVersion(const char* raw) override { version = raw; }
    void onEntityName(const char* name) override
    {
        // Entities mostly come in runs of one kind: the last count is tried first.
        if (!last || last->first != name)
            last = &*counts.try_emplace(name, 0).first;
        ++last->second;
    }
    // Only the first reported error is kept, together with its byte offset; it replaces the
    // generic message on a failed load.
    void onError(const char* message, std::uint64_t offset) override
    {
        if (error.empty())
            error = std::string(message) + " (at byte " + std::to_string(offset) + ")";
    }
    std::string version;
    std::map<std::string, long> counts;
    // Points into counts. std::map nodes keep their address when other names are inserted, so the
    // cached entry stays valid; for LINE LINE ARC LINE only the second LINE skips the map lookup.
    std::pair<const std::string, long>* last = nullptr;
    std::string error;
};

// The fixed-size name fields need not end in a zero byte. strnlen stops at the array end, so a
// name that fills the whole array is read in full and never past it.
std::string text(const char* s, std::size_t size) { return std::string(s, strnlen(s, size)); }

void point(std::ostream& out, const char* label, const CADIO::tag_POINT3& p)
{
    out << label << ' ' << p.x << ' ' << p.y << ' ' << p.z << '\n';
}

} // namespace

bool dump(const std::string& path, std::ostream& out, std::ostream& err, bool release)
{
    HGLOBAL drawing = CADIO::drawingCreate();
    if (!drawing) {
        err << "dxf_dump: out of memory\n";
        return false;
    }
    Collector collector;
    if (!CADIO::drawingLoad(drawing, path.c_str(), &collector)) {
        err << "dxf_dump: cannot load " << path << ": "
            << (collector.error.empty() ? std::string("the file cannot be read") : collector.error) << '\n';
        CADIO::drawingDestroy(drawing);
        return false;
    }

    CADIO::tag_SETTINGHEADER setting{};
    CADIO::tag_SETTINGDATA value{};
    std::string versionText;
    // A non-zero id means a setting was found; FIND_FIRST restarts the walk and FIND_NEXT
    // continues from the last one.
    for (int id = CADIO::drawingFindSetting(drawing, &value, &setting, CADIO::FIND_FIRST); id;
         id = CADIO::drawingFindSetting(drawing, &value, &setting, CADIO::FIND_NEXT)) {
        if (setting.kind == CADIO::SET_CADVER)
            versionText = text(value.version.text, sizeof value.version.text);
    }
    // "-" marks a missing value: the first is the raw text passed to onVersion, the second is the
    // SET_CADVER setting.
    out << "version " << (collector.version.empty() ? "-" : collector.version) << ' '
        << (versionText.empty() ? "-" : versionText) << '\n';
    for (int id = CADIO::drawingFindSetting(drawing, &value, &setting, CADIO::FIND_FIRST); id;
         id = CADIO::drawingFindSetting(drawing, &value, &setting, CADIO::FIND_NEXT)) {
        switch (setting.kind) {
        case CADIO::SET_EXTMIN: point(out, "extmin", value.point); break;
        case CADIO::SET_EXTMAX: point(out, "extmax", value.point); break;
        case CADIO::SET_LIMMIN: point(out, "limmin", value.point); break;
        case CADIO::SET_LIMMAX: point(out, "limmax", value.point); break;
        case CADIO::SET_INSUNITS: out << "insunits " << value.value << '\n'; break;
        case CADIO::SET_LUNITS: out << "lunits " << value.value << '\n'; break;
        default: break;
        }
    }

    CADIO::tag_LTYPE ltype{};
    for (int id = CADIO::drawingFindTableEntry(drawing, CADIO::TAB_LTYPE, CADIO::FIND_FIRST, &ltype); id;
         id = CADIO::drawingFindTableEntry(drawing, CADIO::TAB_LTYPE, CADIO::FIND_NEXT, &ltype))
        out << "ltype " << text(ltype.name, sizeof ltype.name) << " elements " << ltype.elementCount << " length "
            << ltype.patternLength << '\n';
    CADIO::tag_LAYER layer{};
    for (int id = CADIO::drawingFindTableEntry(drawing, CADIO::TAB_LAYER, CADIO::FIND_FIRST, &layer); id;
         id = CADIO::drawingFindTableEntry(drawing, CADIO::TAB_LAYER, CADIO::FIND_NEXT, &layer)) {
        // A layer holds only the id of its line type, so that entry is looked up by id to print
        // its name.
        CADIO::tag_LTYPE lt{};
        lt.id = layer.lineTypeId;
        CADIO::drawingFindTableEntry(drawing, CADIO::TAB_LTYPE, CADIO::FIND_BYID, &lt);
        out << "layer " << text(layer.name, sizeof layer.name) << " colour " << layer.colour << " flags "
            << int(layer.flags) << " ltype " << text(lt.name, sizeof lt.name) << '\n';
    }
    CADIO::tag_STYLE style{};
    for (int id = CADIO::drawingFindTableEntry(drawing, CADIO::TAB_STYLE, CADIO::FIND_FIRST, &style); id;
         id = CADIO::drawingFindTableEntry(drawing, CADIO::TAB_STYLE, CADIO::FIND_NEXT, &style))
        out << "style " << text(style.name, sizeof style.name) << " font " << text(style.fontFile, sizeof style.fontFile)
            << '\n';
    CADIO::tag_DIMSTYLE dim{};
    for (int id = CADIO::drawingFindTableEntry(drawing, CADIO::TAB_DIMSTYLE, CADIO::FIND_FIRST, &dim); id;
         id = CADIO::drawingFindTableEntry(drawing, CADIO::TAB_DIMSTYLE, CADIO::FIND_NEXT, &dim))
        out << "dimstyle " << text(dim.name, sizeof dim.name) << '\n';

    CADIO::tag_BLOCKHEADER block{};
    for (int id = CADIO::drawingFindBlock(CADIO::FIND_FIRST, drawing, &block); id;
         id = CADIO::drawingFindBlock(CADIO::FIND_NEXT, drawing, &block)) {
        const std::string name = text(block.name, sizeof block.name);
        const std::size_t n = CADIO::drawingCountEntities(drawing, name.c_str());
        out << "block " << name << " entities " << n << '\n';
        // Counting moved the current block; find this one again.
        CADIO::drawingFindBlock(CADIO::FIND_BYID, drawing, &block);
    }
    // The total is asked of the drawing with no block name. The per-name counts that follow were
    // heard during loading and come out sorted by name.
    out << "entities " << CADIO::drawingCountEntities(drawing, nullptr) << '\n';
    for (const auto& c : collector.counts)
        if (c.second > 0)
            out << c.first << ' ' << c.second << '\n';
    // dxf_dump's main passes false; other callers get the default true.
    if (release)
        CADIO::drawingDestroy(drawing);
    return true;
}

} // namespace dxfdump
