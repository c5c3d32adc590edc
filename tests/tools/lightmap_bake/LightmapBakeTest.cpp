// lightmap_bake's exit status: 0 only when the light maps, the meshes and
// the OBJ file asked for are all written; a mesh or the OBJ file that cannot
// be written gives 1, its reason on stderr, and no half-written file beside
// the target. The bakes (seconds of work each) run side by side.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kBake = NESTIVA_BINARY_DIR "/bin/lightmap_bake";

std::string slurp(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The files of `folder` whose names end in ".part".
int partFiles(const fs::path& folder)
{
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        n += e.path().extension() == ".part";
    return n;
}

} // namespace

TEST(LightmapBake, ExitsOneWhenAMeshOrTheObjFileCannotBeWritten)
{
    struct Case
    {
        const char* what;
        int status;
        const char* reason; // on stderr
    };
    // Each bake writes into a folder of its own: out/ for the light maps and
    // meshes, room.obj beside it.
    const Case cases[] = {
        {"all written", 0, ""},
        {"the OBJ file's name taken by a folder", 1, "cannot write "},
        {"a folder in place of a rebuilt mesh", 1, "table_bake.mesh not exported: "},
    };
    TempFolder folder;
    std::string script;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const fs::path run = fs::path(folder.path()) / std::to_string(i);
        fs::create_directories(run / "out" / "mesh");
        if (i == 1)
            fs::create_directory(run / "room.obj");
        if (i == 2)
            fs::create_directory(run / "out" / "mesh" / "table_bake.mesh");
        script += "('" + kBake + "' '" + (run / "out").string() + "' --width 8 --threads 2 --export-obj '" +
                  (run / "room.obj").string() + "' >/dev/null 2>'" + (run / "err").string() + "'; echo $? >'" +
                  (run / "status").string() + "') & ";
    }
    script += "wait";
    ASSERT_EQ(std::system(script.c_str()), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const fs::path run = fs::path(folder.path()) / std::to_string(i);
        const std::string err = slurp(run / "err");
        EXPECT_EQ(std::atoi(slurp(run / "status").c_str()), c.status) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(partFiles(run), 0) << "a half-written file stayed";
        if (c.status == 0) {
            EXPECT_TRUE(fs::is_regular_file(run / "room.obj"));
            EXPECT_TRUE(fs::is_regular_file(run / "room.obj.txt"));
            EXPECT_TRUE(fs::is_regular_file(run / "out" / "mesh" / "table_bake.mesh"));
        }
    }
}
