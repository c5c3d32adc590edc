#pragma once
// Small DXF drawings for tests: written from whitespace-separated code/value
// tokens ("0 SECTION 2 ENTITIES ..."; a value of '' is empty) into a fresh
// temporary folder, with the line ending asked for.

#include "cad/Entity.h"
#include "cad/View.h"
#include "platform/win/GlobalMemory.h"
#include "tests/support/TempFolder.h"

#include <string>
#include <vector>

namespace dxftest {

using TempDir = TempFolder;

// DXF text from tokens, each token on its own line.
std::string dxfText(const std::string& tokens, const std::string& eol = "\r\n");
// Writes bytes to path.
void writeFile(const std::string& path, const std::string& bytes);

// Token builders for common parts.
std::string header(double minX, double minY, double maxX, double maxY, int insunits);
// Each layer given as "NAME:COLOUR:LTYPE".
std::string tables(const std::vector<std::string>& lineTypes, const std::vector<std::string>& layers);
std::string section(const std::string& name, const std::string& body);
std::string line(const std::string& layer, double x1, double y1, double x2, double y2, int colour = 256);

// The engine drawing loaded from tokens; null when the load failed.
// Destroy it with CADIO::drawingDestroy.
HGLOBAL loadEngine(const TempDir& dir, const std::string& tokens, const std::string& eol = "\r\n");

// A view over a drawing written from tokens, loaded (initView 100 x 100 at
// window origin a, b) with a temporary folder as the working folder.
class LoadedView {
public:
    explicit LoadedView(const std::string& tokens, double a = 0, double b = 0);
    ~LoadedView();
    LoadedView(const LoadedView&) = delete;
    LoadedView& operator=(const LoadedView&) = delete;
    std::vector<VorIRI::Entity*> entities(const std::string& layer, const std::string& block = "") const;
    std::vector<std::string> layerNames() const;

    TempDir dir;
    VorIRI::View view;
    std::string old;
    bool ok = false;
};

} // namespace dxftest
