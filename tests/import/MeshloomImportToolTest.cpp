// The import tool on a mesh made by the engine's own converter: the mesh it
// writes loads in the engine with its new material names, the script it
// writes parses, and the descriptions are there. A failed import adds nothing.
#include "import/MeshFile.h"
#include "platform/tessel/SerializeMeshDesc.h"
#include "platform/tessel/SerializePicDesc.h"
#include "tests/support/TempFolder.h"

#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreScriptCompiler.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Line {
    std::string type, name, newName, newPath;
};

struct ToolRun {
    int status = -1;
    std::vector<Line> lines; // the tab-separated lines of the output
    int otherLines = 0;      // lines of any other form
};

ToolRun runTool(const std::string& args)
{
    ToolRun run;
    FILE* out = popen((std::string(MESHLOOM_IMPORT) + " " + args + " 2>/dev/null").c_str(), "r");
    if (!out)
        return run;
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;)
        text.append(buffer, n);
    const int status = pclose(out);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        for (std::string field; std::getline(f, field, '\t');)
            fields.push_back(field);
        if (fields.size() == 3)
            fields.emplace_back();
        if (fields.size() == 4)
            run.lines.push_back({fields[0], fields[1], fields[2], fields[3]});
        else
            ++run.otherLines;
    }
    return run;
}

// A fresh working folder seeded from media/ and the model's files in src/.
struct GivenWorkFolder {
    TempFolder root;
    std::string work = root.file("work");
    std::string src = root.file("src");

    GivenWorkFolder()
    {
        fs::copy(NESTIVA_MEDIA_DIR, work, fs::copy_options::recursive);
        fs::copy(std::string(NESTIVA_TEST_DATA) + "/import", src, fs::copy_options::recursive);
    }

    std::set<std::string> files() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(work))
            out.insert(e.path().string());
        return out;
    }
};

const Line* find(const ToolRun& run, const std::string& type, const std::string& name)
{
    for (const Line& l : run.lines)
        if (l.type == type && l.name == name)
            return &l;
    return nullptr;
}

// Counts the engine's script errors.
struct ScriptErrors : Ogre::ScriptCompilerListener {
    std::vector<std::string> messages;
    void handleError(Ogre::ScriptCompiler*, Ogre::uint32, const Ogre::String& file, int line,
                     const Ogre::String& msg) override
    {
        messages.push_back(file + ":" + std::to_string(line) + " " + msg);
    }
};

} // namespace

TEST(MeshloomImportTool, ImportedModelLoadsInTheEngine)
{
    GivenWorkFolder given;
    const ToolRun run = runTool(given.work + " " + given.src + "/stool.mesh " + given.src + "/stool.material");
    ASSERT_EQ(0, run.status);
    EXPECT_EQ(0, run.otherLines);
    const Line* mesh = find(run, "Mesh", "stool.mesh");
    const Line* script = find(run, "MaterialFile", "stool.material");
    const Line* seat = find(run, "Material", "Seat");
    const Line* frame = find(run, "Material", "Frame");
    const Line* seatPng = find(run, "Texture", "seat.png");
    const Line* flame = find(run, "AnimTexture", "flame.png");
    ASSERT_TRUE(mesh && script && seat && frame && seatPng && flame);
    EXPECT_EQ(nullptr, find(run, "Material", "Spare"));
    EXPECT_EQ(given.work + "/mesh/", mesh->newPath);
    EXPECT_EQ(given.work + "/res/", script->newPath);
    EXPECT_EQ(given.work + "/texture/", seatPng->newPath);
    const std::string base = mesh->newName.substr(0, mesh->newName.rfind('.'));
    EXPECT_TRUE(fs::exists(given.work + "/resourcexml/" + base + "_desc.xml"));
    EXPECT_TRUE(fs::exists(given.work + "/resourcexml/" + base + "_Render.xml"));
    for (const char* frameNo : {"_0", "_1"})
        EXPECT_TRUE(fs::exists(given.work + "/texture/" + flame->newName.substr(0, flame->newName.rfind('.'))
                               + frameNo + ".png"));

    std::string error;
    ASSERT_TRUE(Reda::MeshFile::engineRunning(error)) << error;
    ScriptErrors errors;
    Ogre::ScriptCompilerManager::getSingleton().setListener(&errors);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup("ImportCheck");
    groups.addResourceLocation(given.work + "/res", "FileSystem", "ImportCheck");
    groups.addResourceLocation(given.work + "/mesh", "FileSystem", "ImportCheck");
    groups.initialiseResourceGroup("ImportCheck"); // parses the material scripts
    Ogre::ScriptCompilerManager::getSingleton().setListener(nullptr);
    EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();

    Ogre::MaterialPtr seatMaterial = Ogre::MaterialManager::getSingleton().getByName(seat->newName, "ImportCheck");
    ASSERT_TRUE(seatMaterial);
    EXPECT_EQ(seatPng->newName,
              seatMaterial->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureName());
    Ogre::MeshPtr loaded = Ogre::MeshManager::getSingleton().load(mesh->newName, "ImportCheck");
    ASSERT_EQ(2u, loaded->getNumSubMeshes());
    EXPECT_EQ(seat->newName, loaded->getSubMesh(0)->getMaterialName());
    EXPECT_EQ(frame->newName, loaded->getSubMesh(1)->getMaterialName());
    loaded.reset();
    seatMaterial.reset();
    groups.destroyResourceGroup("ImportCheck");

    Tessel::SerializeMeshDesc desc(given.work + "/resourcexml/" + base + "_desc.xml");
    ASSERT_TRUE(desc.parse());
    std::string name, file;
    std::vector<Tessel::MaterialStruct> materials;
    ASSERT_TRUE(desc.getMeshInfo(name, file, materials));
    EXPECT_EQ(mesh->newName, file);
    EXPECT_EQ(2u, materials.size());
}

TEST(MeshloomImportTool, ImportsAPicture)
{
    GivenWorkFolder given;
    const ToolRun run = runTool("--picture " + given.work + " " + given.src + "/seat.png");
    ASSERT_EQ(0, run.status);
    const Line* pic = find(run, "Picture", "seat.png");
    ASSERT_TRUE(pic);
    EXPECT_EQ(given.work + "/pic/", pic->newPath);
    EXPECT_EQ(readWholeFile(given.src + "/seat.png"), readWholeFile(pic->newPath + pic->newName));
    const std::string base = pic->newName.substr(0, pic->newName.rfind('.'));
    Tessel::SerializePicDesc desc(given.work + "/resourcexml/" + base + "_desc.xml");
    ASSERT_TRUE(desc.parse());
    std::string name, file;
    ASSERT_TRUE(desc.getPicInfo(name, file));
    EXPECT_EQ(pic->newName, file);
}

TEST(MeshloomImportTool, FailedImportsAddNothing)
{
    struct Case {
        const char* name;
        const char* args; // WORK and SRC stand for the folders
        const char* removed; // a file of src/ removed first, or ""
        int status;
    };
    const std::vector<Case> cases = {
        {"missing texture", "WORK SRC/stool.mesh SRC/stool.material", "frame.png", 1},
        {"missing script", "WORK SRC/stool.mesh SRC/none.material", "", 1},
        {"missing mesh", "WORK SRC/none.mesh SRC/stool.material", "", 1},
        {"missing picture", "--picture WORK SRC/none.png", "", 1},
        {"no arguments", "", "", 2},
        {"too few arguments", "WORK SRC/stool.mesh", "", 2},
    };
    for (const Case& c : cases) {
        GivenWorkFolder given;
        if (*c.removed)
            fs::remove(given.src + "/" + c.removed);
        std::string args = c.args;
        for (std::size_t at; (at = args.find("WORK")) != std::string::npos;)
            args.replace(at, 4, given.work);
        for (std::size_t at; (at = args.find("SRC")) != std::string::npos;)
            args.replace(at, 3, given.src);
        const auto before = given.files();
        EXPECT_EQ(c.status, runTool(args).status) << c.name;
        EXPECT_EQ(before, given.files()) << c.name;
    }
}
