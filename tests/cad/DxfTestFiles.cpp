/*
 * Builds small DXF files for tests from whitespace-separated code/value token strings. The
 * builders return text fragments that callers join into one string. dxfText puts each token on its
 * own line with the chosen line ending, and writeFile stores the bytes. loadEngine loads such a
 * file into an engine drawing. LoadedView loads it through a view, with the temporary folder as
 * the working folder for the object's lifetime, and returns to the previous folder when destroyed.
 */
#include "tests/cad/DxfTestFiles.h"

#include "cad/Block.h"
#include "cad/Dxf.h"
#include "cad/Layer.h"
#include "cad/dxf/DrawingStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace dxftest {

// Splitting on whitespace means no value can hold a blank; the token '' becomes an empty line, and
// every token, the last included, ends with eol.
std::string dxfText(const std::string& tokens, const std::string& eol)
{
    std::istringstream in(tokens);
    std::string token, out;
    while (in >> token) {
        if (token == "''")
            token.clear();
        out += token + eol;
    }
    return out;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // Binary mode writes the line endings exactly as given, so CR or CR LF text is not translated.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string header(double minX, double minY, double maxX, double maxY, int insunits)
{
    std::ostringstream s;
    s << "0 SECTION 2 HEADER 9 $ACADVER 1 AC1009 9 $EXTMIN 10 " << minX << " 20 " << minY << " 30 0 9 $EXTMAX 10 "
      << maxX << " 20 " << maxY << " 30 0 9 $INSUNITS 70 " << insunits << " 0 ENDSEC ";
    return s.str();
}

std::string tables(const std::vector<std::string>& lineTypes, const std::vector<std::string>& layers)
{
    // The count under code 70 in each table header is the number of entries passed in.
    std::string s = "0 SECTION 2 TABLES 0 TABLE 2 LTYPE 70 " + std::to_string(lineTypes.size()) + " ";
    for (const auto& l : lineTypes)
        s += "0 LTYPE 2 " + l + " 70 0 3 '' 72 65 73 0 40 0 ";
    s += "0 ENDTAB 0 TABLE 2 LAYER 70 " + std::to_string(layers.size()) + " ";
    for (const auto& entry : layers) {
        // Each entry is split at its first two colons, so "A:1:CONTINUOUS" gives name A, colour 1
        // and line type CONTINUOUS; a name cannot contain ':'.
        const auto a = entry.find(':');
        const auto b = entry.find(':', a + 1);
        s += "0 LAYER 2 " + entry.substr(0, a) + " 70 0 62 " + entry.substr(a + 1, b - a - 1) + " 6 " + entry.substr(b + 1)
            + " ";
    }
    return s + "0 ENDTAB 0 ENDSEC ";
}

std::string section(const std::string& name, const std::string& body)
{
    return "0 SECTION 2 " + name + " " + body + " 0 ENDSEC ";
}

std::string line(const std::string& layer, double x1, double y1, double x2, double y2, int colour)
{
    std::ostringstream s;
    s << "0 LINE 8 " << layer << " ";
    // With the default colour 256 no 62 pair is written at all, and both z values are always 0.
    if (colour != 256)
        s << "62 " << colour << " ";
    s << "10 " << x1 << " 20 " << y1 << " 30 0 11 " << x2 << " 21 " << y2 << " 31 0 ";
    return s.str();
}

HGLOBAL loadEngine(const TempDir& dir, const std::string& tokens, const std::string& eol)
{
    const std::string path = dir.file("engine.dxf");
    writeFile(path, dxfText(tokens, eol));
    HGLOBAL drawing = CADIO::drawingCreate();
    if (!CADIO::drawingLoad(drawing, path.c_str())) {
        CADIO::drawingDestroy(drawing);
        return nullptr;
    }
    return drawing;
}

LoadedView::LoadedView(const std::string& tokens, double a, double b) : view(dir.file("d.dxf"))
{
    writeFile(dir.file("d.dxf"), dxfText(tokens));
    char cwd[4096];
    // The previous working folder is saved before chdir so the destructor can return to it; when
    // getcwd fails, "." is saved instead.
    old = getcwd(cwd, sizeof cwd) ? cwd : ".";
    if (chdir(dir.path().c_str()) != 0)
        throw std::runtime_error("cannot enter the temporary folder");
    // The result of initView is kept in ok and not checked here, so each test must check it.
    ok = view.initView(100, 100, a, b);
}

LoadedView::~LoadedView()
{
    if (chdir(old.c_str()) != 0)
        std::perror("chdir");
}

std::vector<VorIRI::Entity*> LoadedView::entities(const std::string& layer, const std::string& block) const
{
    // Returns an empty list when the view has no drawing, the layer is not found or the block is
    // not in that layer.
    VorIRI::Layer* l = view.getDxf() ? view.getDxf()->getLayer(layer) : nullptr;
    VorIRI::Block* b = l ? l->getBlock(block) : nullptr;
    return b ? b->getEntities() : std::vector<VorIRI::Entity*>{};
}

std::vector<std::string> LoadedView::layerNames() const
{
    std::vector<std::string> names;
    for (VorIRI::Layer* l : view.getLayers())
        names.push_back(l->getName());
    return names;
}

} // namespace dxftest
