// Real drawings that no one here wrote (the librecad-data and gdal-data
// packages, read where they are installed) and our own fixtures of the
// older versions: every file loads or fails cleanly and draws; a few are
// checked in detail.

#include "cad/Arc.h"
#include "cad/Block.h"
#include "cad/Circle.h"
#include "cad/Dxf.h"
#include "cad/Layer.h"
#include "cad/Line.h"
#include "cad/PolyLine.h"
#include "cad/RecordingCanvas.h"
#include "cad/View.h"
#include "tests/cad/DxfTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <typeinfo>

#include <unistd.h>

using namespace VorIRI;
namespace fs = std::filesystem;

namespace {

// Install roots of the two data packages. Tests that need a file from them skip or pass it over
// when it is absent.
const char* kLibrecad = "/usr/share/librecad/library";
const char* kGdal = "/usr/share/gdal";

// Gathers every regular file under both roots whose extension is .dxf in any letter case. A
// missing root is passed over. A directory error ends that root's walk through the error code
// instead of an exception.
std::vector<std::string> corpus()
{
    std::vector<std::string> files;
    for (const char* root : {kLibrecad, kGdal}) {
        std::error_code ec;
        if (!fs::is_directory(root, ec))
            continue;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::string ext = it->path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (it->is_regular_file() && ext == ".dxf")
                files.push_back(it->path().string());
        }
    }
    // Sorted so files load and report in a fixed order, whatever order the directories list them
    // in.
    std::sort(files.begin(), files.end());
    return files;
}

// Loads in a temporary working folder (for "dxf.log").
class InTempFolder {
public:
    // mDir is built before this body runs, so its folder exists for chdir. If entering it fails,
    // the constructor throws and the working folder is left as it was.
    InTempFolder()
    {
        char cwd[4096];
        // Falls back to "." when getcwd fails.
        mOld = getcwd(cwd, sizeof cwd) ? cwd : ".";
        if (chdir(mDir.path().c_str()) != 0)
            throw std::runtime_error("chdir");
    }
    ~InTempFolder()
    {
        // A destructor must not throw, so a failed return is only reported.
        if (chdir(mOld.c_str()) != 0)
            std::perror("chdir");
    }
    const std::string& path() const { return mDir.path(); }

private:
    // Members are destroyed after the destructor body, so the old working folder is already
    // restored when mDir goes away.
    dxftest::TempDir mDir;
    std::string mOld;
};

// Counts of model entities by class, over every layer and block.
std::map<std::string, int> modelCounts(const View& view, const std::string& blockName = "*")
{
    std::map<std::string, int> counts;
    for (Layer* l : view.getLayers())
        for (Block* b : l->getBlocks())
            if (blockName == "*" || b->getName() == blockName)
                for (Entity* e : b->getEntities()) {
                    // Each entity is counted under the first class in this chain that it converts
                    // to, so the order of the casts decides where a subclass is counted.
                    if (dynamic_cast<Line*>(e))
                        ++counts["Line"];
                    else if (dynamic_cast<Arc*>(e))
                        ++counts["Arc"];
                    else if (dynamic_cast<Circle*>(e))
                        ++counts["Circle"];
                    else if (dynamic_cast<PolyLine*>(e))
                        ++counts["PolyLine"];
                    else
                        ++counts["other"];
                }
    return counts;
}

// Layer names in the order the view holds them.
std::vector<std::string> layerNames(const View& view)
{
    std::vector<std::string> names;
    for (Layer* l : view.getLayers())
        names.push_back(l->getName());
    return names;
}

} // namespace

TEST(DxfCorpus, EveryInstalledFileLoadsOrFailsCleanlyAndDraws)
{
    const auto files = corpus();
    if (files.empty())
        GTEST_SKIP() << "librecad-data and gdal-data are not installed: no real DXF files to read";
    InTempFolder folder;
    std::size_t loaded = 0;
    std::vector<std::string> failed;
    for (const std::string& path : files) {
        // Each file gets its own View. A failed load must leave no layers and a non-empty error.
        View view(path);
        if (!view.initView(100, 100, 0, 0)) {
            EXPECT_TRUE(view.getLayers().empty()) << path;
            EXPECT_FALSE(view.getDxf()->getLoadError().empty()) << path;
            // The first half of a template, which its producer completes
            // with trailer.dxf: it ends inside its ENTITIES section.
            if (path != std::string(kGdal) + "/header.dxf")
                failed.push_back(path + ": " + view.getDxf()->getLoadError());
            continue;
        }
        ++loaded;
        // Loaded files are drawn at a fixed scale into a recording canvas, so only completion of
        // drawing is checked.
        view.setActualScale(62.5);
        RecordingCanvas canvas;
        view.draw(canvas);
    }
    // The installed real files are all whole text DXF drawings with their tables.
    EXPECT_EQ(failed.size(), 0u);
    for (const auto& f : failed)
        ADD_FAILURE() << f;
    // Printed only, not asserted, because the set of installed files varies.
    std::cout << "[ corpus   ] " << loaded << " of " << files.size() << " real files loaded\n";
}

TEST(DxfCorpus, SofaFromTheArchitectFolder)
{
    const std::string path = std::string(kLibrecad) + "/plan/architect/Chair-sofa-V.dxf";
    if (!fs::exists(path))
        GTEST_SKIP() << path << " is not installed";
    InTempFolder folder;
    View view(path);
    ASSERT_TRUE(view.initView(100, 100, 0, 0));
    // The version text expected for this file's version code.
    EXPECT_EQ(view.getDxf()->getVersion(), "The version of the dxf file is too high!Good luck!");
    EXPECT_EQ(layerNames(view), (std::vector<std::string>{"Contour"}));
    EXPECT_EQ(modelCounts(view), (std::map<std::string, int>{{"Arc", 12}, {"Line", 13}}));
    // Extents in drawing units (millimetres), as read from the header.
    EXPECT_EQ(view.getDxf()->getEXTMIN(), Vector2(-750, -650));
    EXPECT_EQ(view.getDxf()->getEXTMAX(), Vector2(750, 0));
    // The first arc: centre (-575, -175) mm, radius 75, 90 to 180 degrees.
    const Arc* arc = nullptr;
    // The block with the empty name on the single layer holds the entities placed outside blocks.
    for (Entity* e : view.getLayers()[0]->getBlock("")->getEntities())
        if ((arc = dynamic_cast<Arc*>(e)))
            break;
    ASSERT_TRUE(arc);
    EXPECT_DOUBLE_EQ(arc->getRadius(), 0.075);
    EXPECT_EQ(arc->getStartAngle(), 90.0);
    EXPECT_EQ(arc->getEndAngle(), 180.0);
    // The extents' centre is x 0 and y (-650 + 0) / 2 = -325. So x = (-575 - 0) * 0.001 = -0.575,
    // and the reversed y = -(-175 + 325) * 0.001 = -0.15.
    EXPECT_DOUBLE_EQ(arc->getCenter().x, -0.575);
    EXPECT_DOUBLE_EQ(arc->getCenter().y, -0.15);   // centre of extents at y -325 mm
}

TEST(DxfCorpus, InsertOfABlockIsExpanded)
{
    const std::string path = std::string(kLibrecad) + "/elektro/transistor/vt31.dxf";
    if (!fs::exists(path))
        GTEST_SKIP() << path << " is not installed";
    InTempFolder folder;
    View view(path);
    ASSERT_TRUE(view.initView(100, 100, 0, 0));
    // Block vt3-0 must be non-empty, and every entity in it must carry exactly one transform
    // level.
    const auto inBlock = modelCounts(view, "vt3-0");
    EXPECT_FALSE(inBlock.empty());
    for (Layer* l : view.getLayers()) {
        if (Block* b = l->getBlock("vt3-0")) {
            for (Entity* e : b->getEntities())
                EXPECT_EQ(e->getTransParams().size(), 1u);
        }
    }
    // Outside any block the file holds exactly one circle.
    EXPECT_EQ(modelCounts(view, "")["Circle"], 1);
}

TEST(DxfCorpus, OwnFixturesOfEveryVersionAndLineEnding)
{
    // r12_ac1009 is expected to report "R11", and r12_cr_only repeats that case with CR-only line
    // ends.
    struct Case {
        const char* file;
        const char* version;
    } cases[] = {
        {"r10_ac1006.dxf", "R10"}, {"r12_ac1009.dxf", "R11"}, {"r13_ac1012.dxf", "R13"},
        {"r14_ac1014.dxf", "R14"}, {"r12_cr_only.dxf", "R11"},
    };
    InTempFolder folder;
    for (const Case& c : cases) {
        // NESTIVA_TEST_DATA is a macro naming the fixture folder.
        View view(std::string(NESTIVA_TEST_DATA) + "/dxf/" + c.file);
        ASSERT_TRUE(view.initView(100, 100, 0, 0)) << c.file;
        EXPECT_EQ(view.getDxf()->getVersion(), c.version) << c.file;
        // Every version must give the same layers in the same order.
        EXPECT_EQ(layerNames(view), (std::vector<std::string>{"WALLS", "FURNITURE", "0"})) << c.file;
        EXPECT_EQ(modelCounts(view, ""), (std::map<std::string, int>{{"Line", 2}, {"PolyLine", 1}, {"Circle", 1}}))
            << c.file;
        const auto chair = modelCounts(view, "CHAIR");
        EXPECT_EQ(chair, (std::map<std::string, int>{{"Line", 2}, {"Arc", 1}})) << c.file;
        // The chair's BYBLOCK lines take the INSERT's colour 4.
        Block* block = view.getDxf()->getLayer("0")->getBlock("CHAIR");
        ASSERT_TRUE(block);
        EXPECT_EQ(block->getEntities()[0]->getColourIndex(), 4) << c.file;
        // This layer's linetype is expected to come out empty.
        EXPECT_EQ(view.getDxf()->getLayer("FURNITURE")->getLineType(), "");
    }
}

TEST(DxfCorpus, RealFilesOfOtherVersionsAndLineEndings)
{
    // trailer.dxf alone loads, with an empty version, no layers and no entities.
    struct Case {
        std::string path;
        const char* version;
        std::vector<std::string> layers;
        std::map<std::string, int> counts;
    } cases[] = {
        {std::string(kLibrecad) + "/elektro/capacitor/cap7.dxf", "AutoCAD 2000", {"0"}, {{"Line", 6}}},
        {std::string(kLibrecad) + "/elektro/electronics/mk13.dxf",   // CR LF line ends
         "The version of the dxf file is too high!Good luck!", {"0"}, {{"Line", 22}}},
        {std::string(kGdal) + "/trailer.dxf", "", {}, {}},
    };
    InTempFolder folder;
    for (const Case& c : cases) {
        // A missing file is reported and passed over rather than skipping the whole test, so the
        // remaining cases still run.
        if (!fs::exists(c.path)) {
            std::cout << "[ skipped  ] " << c.path << " is not installed\n";
            continue;
        }
        View view(c.path);
        ASSERT_TRUE(view.initView(100, 100, 0, 0)) << c.path;
        EXPECT_EQ(view.getDxf()->getVersion(), c.version) << c.path;
        EXPECT_EQ(layerNames(view), c.layers) << c.path;
        EXPECT_EQ(modelCounts(view), c.counts) << c.path;
    }
    // The template's first half alone is cut inside a section; joined with
    // its second half it is a whole (empty) drawing.
    const std::string header = std::string(kGdal) + "/header.dxf";
    const std::string trailer = std::string(kGdal) + "/trailer.dxf";
    if (fs::exists(header) && fs::exists(trailer)) {
        View cut(header);
        EXPECT_FALSE(cut.initView(100, 100, 0, 0));
        // The load error must name the truncation.
        EXPECT_NE(cut.getDxf()->getLoadError().find("cut short"), std::string::npos);
        std::ifstream first(header, std::ios::binary), second(trailer, std::ios::binary);
        // Binary streams copy bytes unchanged, line ends included. The temporary ofstream is
        // closed at the end of this statement, so the joined file is complete before View opens
        // it.
        std::ofstream(folder.path() + "/whole.dxf", std::ios::binary) << first.rdbuf() << second.rdbuf();
        View view(folder.path() + "/whole.dxf");
        ASSERT_TRUE(view.initView(100, 100, 0, 0));
        // The version comes from the header section in header.dxf's half, since trailer.dxf alone
        // reports none.
        EXPECT_EQ(view.getDxf()->getVersion(), "AutoCAD 2004");
        EXPECT_TRUE(layerNames(view).empty());
        EXPECT_EQ(view.getDxf()->getEXTMIN(), Vector2(30, 49));    // 30.0, 49.75
        EXPECT_EQ(view.getDxf()->getEXTMAX(), Vector2(130, 163));  // 130.5, 163.13...
    }
}
