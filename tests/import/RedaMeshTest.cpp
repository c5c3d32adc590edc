// Model import end to end on a mesh written by the engine: listing, the
// renamed mesh, the rewritten script, texture copies and descriptions, and
// that no failure touches a source or leaves half a model behind.
#include "import/MeshFile.h"
#include "import/RedaMesh.h"
#include "platform/tessel/SerializeMeshDesc.h"
#include "platform/tessel/SerializeRenderDesc.h"
#include "tests/import/MeshFixture.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <tuple>

namespace fs = std::filesystem;
using Reda::NamePair;
using Reda::RedaMesh;

namespace {

// Builds a throwaway model folder holding a fixture mesh, its material script and every texture
// the script names, then drives RedaMesh through getNames, convertMesh, the add calls and save.
// The tests check the library output and that the sources stay as they were. Each test makes its
// own GivenModel, so no folder carries over between tests. GivenModel::names fills in the new
// names that convertMesh needs, so it runs after import and before conversion. The script below
// has Wood with a plain and an animated texture, Unused, which no submesh names, and Metal with a
// cubic texture.
const char* const kScript = "// the model's materials\n"
                            "material Wood\n{\n    technique\n    {\n        pass\n        {\n"
                            "            texture_unit\n            {\n                texture wood.png\n            }\n"
                            "            texture_unit\n            {\n                anim_texture fire.png 8 0.5\n"
                            "            }\n        }\n    }\n}\n"
                            "material Unused\n{\n}\n"
                            "material Metal\n{\n    technique\n    {\n        pass\n        {\n"
                            "            texture_unit\n            {\n                cubic_texture sky.jpg combinedUVW\n"
                            "            }\n        }\n    }\n}\n";

// Face suffixes of the cubic texture: sky.jpg exists on disk as sky_fr.jpg and so on. The library
// copies are Tsky with the same suffix, and the description must record them in this order.
const char* const kFaces[] = {"_fr", "_bk", "_up", "_dn", "_lf", "_rt"};

// A model in src/: a mesh of three submeshes (two share "Wood"), its script
// and every texture file it names; empty library folders in lib/.
struct GivenModel {
    // Declared first because src and lib are built from it, and members are initialised in
    // declaration order.
    TempFolder root;
    std::string src = root.file("src");
    std::string lib = root.file("lib");

    GivenModel()
    {
        fs::create_directories(src);
        // These are the only library folders, so the failure case that targets lib/none points at
        // a folder that does not exist.
        for (const char* f : {"mesh", "res", "texture", "xml"})
            fs::create_directories(lib + "/" + f);
        // Submeshes name Wood, Wood, Metal. Wood must be listed once, and the written mesh must
        // keep three entries in this order under the new names.
        writeFixtureMesh(src + "/chair.mesh", {"Wood", "Wood", "Metal"});
        writeWholeFile(src + "/chair.material", kScript);
        writeWholeFile(src + "/wood.png", "wood");
        // Eight frames fire_0 to fire_7 match the count 8 in the anim_texture line. Each frame
        // holds distinct content, so a copy sent to the wrong frame number is caught.
        for (int i = 0; i < 8; ++i)
            writeWholeFile(src + "/fire_" + std::to_string(i) + ".png", "fire" + std::to_string(i));
        for (const char* face : kFaces)
            writeWholeFile(src + "/sky" + face + ".jpg", std::string("sky") + face);
    }

    // Every test that uses this passes the same arguments. The last one is the description file
    // that save writes and that the conversion test parses.
    std::unique_ptr<RedaMesh> import() const
    {
        return std::make_unique<RedaMesh>("chair.mesh", "chair.material", src, src, lib + "/xml/U_desc.xml");
    }

    // New names as the library panel gives them.
    std::vector<NamePair> names(RedaMesh& mesh) const
    {
        std::vector<NamePair> pairs;
        // A failed listing fails the test here but still returns whatever was collected.
        EXPECT_TRUE(mesh.getNames(pairs));
        // The mesh goes to lib/mesh/U.mesh and the script to lib/res/S.material. Other file pairs
        // (the textures) go to lib/texture with a T prefix, and name-only pairs (the materials)
        // get an N prefix, so Wood becomes NWood.
        for (NamePair& p : pairs) {
            if (p.type == "Mesh") {
                p.newPath = lib + "/mesh";
                p.newName = "U.mesh";
            } else if (p.type == "MaterialFile") {
                p.newPath = lib + "/res";
                p.newName = "S.material";
            } else if (p.kind == "File") {
                // getNames leaves texture paths empty, as the listing test checks, so the source
                // folder is filled in here for the copy.
                p.path = src;
                p.newPath = lib + "/texture";
                p.newName = "T" + p.name;
            } else {
                p.newName = "N" + p.name;
            }
        }
        return pairs;
    }

    // Every file under the library folders, relative to lib/.
    std::set<std::string> libraryFiles() const
    {
        std::set<std::string> out;
        // Recursive, so files in new subfolders count too. The set makes comparisons independent
        // of directory order.
        for (const auto& e : fs::recursive_directory_iterator(lib))
            if (e.is_regular_file())
                out.insert(fs::relative(e.path(), lib).string());
        return out;
    }

    // Every source file with its content.
    std::map<std::string, std::string> sources() const
    {
        std::map<std::string, std::string> out;
        // Covers only the top level of src. Comparing the map before and after proves no source
        // was changed, added or removed.
        for (const auto& e : fs::directory_iterator(src))
            out[e.path().filename().string()] = readWholeFile(e.path().string());
        return out;
    }
};

// Reads back a written mesh's submesh material names in submesh order. A read failure fails the
// test with the reader's error text.
std::vector<std::string> meshMaterials(const std::string& path)
{
    std::vector<std::string> names;
    std::string error;
    EXPECT_TRUE(Reda::MeshFile::readMaterialNames(path, names, error)) << error;
    return names;
}

// Returns the first pair of that type by reference, so a test can edit it in place. If there is
// none it throws, and gtest reports that as a failure of the test.
NamePair& pairOf(std::vector<NamePair>& pairs, const std::string& type)
{
    for (NamePair& p : pairs)
        if (p.type == type)
            return p;
    throw std::runtime_error("no pair of type " + type);
}

} // namespace

TEST(RedaMesh, ListsFilesMaterialsOnceAndTextures)
{
    GivenModel model;
    auto mesh = model.import();
    // Three default pairs go in, and the exact comparison below proves they were discarded, not
    // appended to.
    std::vector<NamePair> pairs(3); // a list that already holds pairs is emptied
    ASSERT_TRUE(mesh->getNames(pairs));
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> got;
    for (const NamePair& p : pairs) {
        EXPECT_EQ("", p.newName);
        EXPECT_EQ("", p.newPath);
        got.emplace_back(p.type, p.name, p.kind, p.path);
    }
    // Listed in this order: the two files, each distinct material once in first-use order, then
    // one entry per texture line. Texture entries carry only the base name (fire.png, sky.jpg) and
    // an empty path. Unused does not appear.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> expected = {
        {"Mesh", "chair.mesh", "File", model.src},
        {"MaterialFile", "chair.material", "File", model.src},
        {"Material", "Wood", "Name", ""},
        {"Material", "Metal", "Name", ""},
        {"Texture", "wood.png", "File", ""},
        {"AnimTexture", "fire.png", "File", ""},
        {"CubicTexture", "sky.jpg", "File", ""},
    };
    EXPECT_EQ(expected, got);
}

TEST(RedaMesh, MissingMeshListsOnlyTheTwoFilesAndDoesNotConvert)
{
    GivenModel model;
    // The mesh file does not exist. getNames still succeeds but lists only the two file pairs, and
    // convertMesh then fails without writing anything into lib.
    RedaMesh mesh("nothere.mesh", "chair.material", model.src, model.src, model.lib + "/xml/U_desc.xml");
    std::vector<NamePair> pairs;
    ASSERT_TRUE(mesh.getNames(pairs));
    ASSERT_EQ(2u, pairs.size());
    EXPECT_EQ("Mesh", pairs[0].type);
    EXPECT_EQ("MaterialFile", pairs[1].type);
    EXPECT_FALSE(mesh.convertMesh(pairs));
    EXPECT_TRUE(model.libraryFiles().empty());
}

TEST(RedaMesh, UnreadableMeshIsRefusedWithoutThrowing)
{
    GivenModel model;
    // Text in place of the mesh makes reading fail. getNames returns false with an error message
    // instead of letting an exception escape.
    writeWholeFile(model.src + "/chair.mesh", "not a mesh at all");
    auto mesh = model.import();
    std::vector<NamePair> pairs;
    EXPECT_FALSE(mesh->getNames(pairs));
    EXPECT_NE("", mesh->getLastError());
}

TEST(RedaMesh, ConvertsMeshScriptTexturesAndDescriptions)
{
    GivenModel model;
    const auto before = model.sources();
    auto mesh = model.import();
    const std::vector<NamePair> pairs = model.names(*mesh);
    ASSERT_TRUE(mesh->convertMesh(pairs)) << mesh->getLastError();
    // The render description gets its own file. The caption lands in the mesh description and Ref
    // in the render description, and one save writes both.
    mesh->addRenderDesc("U_Render.xml", model.lib + "/xml/U_Render.xml");
    mesh->addMeshProperty("caption", "model");
    mesh->addRenderProperty("Ref", "0.500000");
    ASSERT_TRUE(mesh->save());

    // Each submesh keeps its position but carries the new material name.
    EXPECT_EQ((std::vector<std::string>{"NWood", "NWood", "NMetal"}), meshMaterials(model.lib + "/mesh/U.mesh"));
    // The leading comment and Unused are gone. Texture lines keep their parameters (8 0.5,
    // combinedUVW), and only the base name changes to the T name.
    EXPECT_EQ("material NWood\n{\n    technique\n    {\n        pass\n        {\n"
              "            texture_unit\n            {\n                texture Twood.png\n            }\n"
              "            texture_unit\n            {\n                anim_texture Tfire.png 8 0.5\n"
              "            }\n        }\n    }\n}\n"
              "material NMetal\n{\n    technique\n    {\n        pass\n        {\n"
              "            texture_unit\n            {\n                cubic_texture Tsky.jpg combinedUVW\n"
              "            }\n        }\n    }\n}\n",
              readWholeFile(model.lib + "/res/S.material"));

    // Frames 0-7 and the six faces reach the same numbers and suffixes of the new base.
    EXPECT_EQ("wood", readWholeFile(model.lib + "/texture/Twood.png"));
    std::vector<std::string> frameAndFaceFiles;
    for (int i = 0; i < 8; ++i) {
        const std::string n = "_" + std::to_string(i);
        EXPECT_EQ("fire" + std::to_string(i), readWholeFile(model.lib + "/texture/Tfire" + n + ".png"));
        frameAndFaceFiles.push_back("Tfire" + n + ".png");
    }
    for (const char* face : kFaces) {
        EXPECT_EQ(std::string("sky") + face, readWholeFile(model.lib + "/texture/Tsky" + face + ".jpg"));
        frameAndFaceFiles.push_back(std::string("Tsky") + face + ".jpg");
    }
    EXPECT_EQ(before, model.sources());
    // One wood file, 8 frames and 6 faces make 15, plus the mesh and script make 17, plus the two
    // descriptions make 19. A leftover temporary file would raise the count.
    EXPECT_EQ(17u + 2u, model.libraryFiles().size()) << "no temporary file is left";

    Tessel::SerializeMeshDesc desc(model.lib + "/xml/U_desc.xml");
    ASSERT_TRUE(desc.parse());
    std::string name, file, renderName, renderFile;
    std::vector<Tessel::MaterialStruct> materials;
    ASSERT_TRUE(desc.getMeshInfo(name, file, materials));
    EXPECT_EQ("U.mesh", name);
    EXPECT_EQ("U.mesh", file);
    // One entry per distinct material, NWood and NMetal, even though Wood backs two submeshes.
    ASSERT_EQ(2u, materials.size());
    EXPECT_EQ("NWood", materials[0].name);
    EXPECT_EQ("S.material", materials[0].materialFile);
    // Gathered across materials in order. An animated or cubic texture is recorded as one entry
    // per frame or face file, not under its base name.
    std::vector<std::string> recorded;
    for (const auto& m : materials)
        for (const auto& t : m.textures)
            recorded.push_back(t.name);
    std::vector<std::string> expected{"Twood.png"};
    expected.insert(expected.end(), frameAndFaceFiles.begin(), frameAndFaceFiles.end());
    EXPECT_EQ(expected, recorded);
    ASSERT_TRUE(desc.getRenderPropInfo(renderName, renderFile));
    EXPECT_EQ("U_Render.xml", renderName);
    Tessel::PropertyMap props;
    ASSERT_TRUE(desc.getProperties(props));
    EXPECT_EQ("model", props["caption"]);
    Tessel::SerializeRenderDesc render(model.lib + "/xml/U_Render.xml");
    ASSERT_TRUE(render.parse());
    ASSERT_TRUE(render.getProperties(props));
    EXPECT_EQ("0.500000", props["Ref"]);
}

TEST(RedaMesh, MissingTextureIsNamedButNotCopied)
{
    GivenModel model;
    // With wood.png gone, conversion still succeeds and the script still names Twood.png. No copy
    // is made, and the outcome is reported as SourceMissing against the full source path.
    fs::remove(model.src + "/wood.png");
    auto mesh = model.import();
    ASSERT_TRUE(mesh->convertMesh(model.names(*mesh))) << mesh->getLastError();
    EXPECT_NE(std::string::npos, readWholeFile(model.lib + "/res/S.material").find("texture Twood.png\n"));
    EXPECT_FALSE(fs::exists(model.lib + "/texture/Twood.png"));
    bool reported = false;
    for (const auto& r : mesh->getCopyResults())
        reported |= r.source == model.src + "/wood.png" && r.outcome == Reda::CopyOutcome::SourceMissing;
    EXPECT_TRUE(reported);
}

TEST(RedaMesh, TextureAlreadyInPlaceIsLeftAlone)
{
    GivenModel model;
    auto mesh = model.import();
    std::vector<NamePair> pairs = model.names(*mesh);
    NamePair& wood = pairOf(pairs, "Texture");
    // The target is src/. with the same name, another spelling of the source path. The copy must
    // treat it as the same file, so wood.png keeps its content.
    wood.newPath = model.src + "/.";
    wood.newName = "wood.png";
    ASSERT_TRUE(mesh->convertMesh(pairs)) << mesh->getLastError();
    EXPECT_EQ("wood", readWholeFile(model.src + "/wood.png"));
}

TEST(RedaMesh, FailuresLeaveSourcesAndEarlierFilesIntact)
{
    struct Case {
        const char* name;
        std::function<void(GivenModel&, std::vector<NamePair>&)> arrange;
    };
    // Each case breaks one step: a material with no new name, an unreadable script, targets that
    // equal the sources, an existing frame target, and a face folder that does not exist.
    const std::vector<Case> cases = {
        {"submesh material without a new name",
         [](GivenModel&, std::vector<NamePair>& p) { pairOf(p, "Material").newName.clear(); }},
        {"script cannot be read", [](GivenModel& m, std::vector<NamePair>&) { fs::remove(m.src + "/chair.material"); }},
        {"new mesh is the source mesh",
         [](GivenModel& m, std::vector<NamePair>& p) {
             // The new mesh is exactly the source mesh.
             pairOf(p, "Mesh").newPath = m.src;
             pairOf(p, "Mesh").newName = "chair.mesh";
         }},
        {"new script is the source script",
         [](GivenModel& m, std::vector<NamePair>& p) {
             // A trailing slash still names the source script.
             pairOf(p, "MaterialFile").newPath = m.src + "/";
             pairOf(p, "MaterialFile").newName = "chair.material";
         }},
        {"a frame target exists",
         [](GivenModel& m, std::vector<NamePair>&) { writeWholeFile(m.lib + "/texture/Tfire_3.png", "earlier"); }},
        {"a face folder is missing",
         [](GivenModel& m, std::vector<NamePair>& p) { pairOf(p, "CubicTexture").newPath = m.lib + "/none"; }},
    };
    for (const Case& c : cases) {
        // Fresh folders per case, so one case's leftovers cannot affect the next.
        GivenModel model;
        // Earlier files under the new names must survive a failed import.
        writeWholeFile(model.lib + "/mesh/U.mesh", "earlier mesh");
        writeWholeFile(model.lib + "/res/S.material", "earlier script");
        auto mesh = model.import();
        std::vector<NamePair> pairs = model.names(*mesh);
        c.arrange(model, pairs);
        // Snapshots are taken after arrange, so the arranged changes (a removed script, an
        // existing Tfire_3.png) are part of the baseline.
        const auto sources = model.sources();
        const auto files = model.libraryFiles();

        // Whichever step fails, the library must hold the same files as before. The earlier mesh
        // and script under the new names must keep their content.
        EXPECT_FALSE(mesh->convertMesh(pairs)) << c.name;
        EXPECT_NE("", mesh->getLastError()) << c.name;
        EXPECT_EQ(sources, model.sources()) << c.name;
        EXPECT_EQ(files, model.libraryFiles()) << c.name;
        EXPECT_EQ("earlier mesh", readWholeFile(model.lib + "/mesh/U.mesh")) << c.name;
        EXPECT_EQ("earlier script", readWholeFile(model.lib + "/res/S.material")) << c.name;
    }
}

TEST(RedaMesh, DoCopyReportsEveryOutcome)
{
    GivenModel model;
    // A file already at the first target, so Copied there means it was replaced by the source
    // content.
    writeWholeFile(model.lib + "/texture/old.jpeg", "earlier");
    auto mesh = model.import();
    auto pair = [](const std::string& name, const std::string& path, const std::string& newName,
                   const std::string& newPath) {
        NamePair p;
        p.name = name;
        p.path = path;
        p.newName = newName;
        p.newPath = newPath;
        p.kind = "File";
        return p;
    };
    // The four pairs cover overwriting an existing target, copying onto the source itself, a
    // missing source, and a target folder that does not exist.
    const std::vector<NamePair> pairs = {
        pair("wood.png", model.src, "old.jpeg", model.lib + "/texture"),
        pair("wood.png", model.src, "wood.png", model.src),
        pair("none.png", model.src, "x.png", model.lib + "/texture"),
        pair("wood.png", model.src, "thumb.jpeg", model.lib + "/smallpic/new"),
    };
    // One result per pair, in input order.
    const auto results = mesh->doCopy(pairs);
    ASSERT_EQ(4u, results.size());
    EXPECT_EQ(Reda::CopyOutcome::Copied, results[0].outcome);
    EXPECT_EQ(Reda::CopyOutcome::SameFile, results[1].outcome);
    EXPECT_EQ(Reda::CopyOutcome::SourceMissing, results[2].outcome);
    EXPECT_EQ(Reda::CopyOutcome::Copied, results[3].outcome);
    EXPECT_EQ("wood", readWholeFile(model.lib + "/texture/old.jpeg"));
    EXPECT_EQ("wood", readWholeFile(model.src + "/wood.png"));
    // lib/smallpic/new did not exist, so doCopy created the nested folders.
    EXPECT_EQ("wood", readWholeFile(model.lib + "/smallpic/new/thumb.jpeg"));
}

TEST(RedaMesh, SaveReportsADescriptionThatCannotBeWritten)
{
    GivenModel model;
    // A regular file named plain sits where a folder is expected. This makes both the mesh
    // description path and, for the second object, the render description path unwritable, and
    // save must return false in each case.
    writeWholeFile(model.root.file("plain"), "a file, not a folder");
    RedaMesh mesh("chair.mesh", "chair.material", model.src, model.src, model.root.file("plain/U_desc.xml"));
    mesh.addMeshProperty("caption", "model");
    EXPECT_FALSE(mesh.save());
    RedaMesh other("chair.mesh", "chair.material", model.src, model.src, model.lib + "/xml/U_desc.xml");
    other.addRenderDesc("R.xml", model.root.file("plain/R.xml"));
    EXPECT_FALSE(other.save());
}

TEST(RedaMesh, TexturesSharedByTwoMaterialsAreCopiedOnce)
{
    GivenModel model;
    std::string script = kScript;
    const std::string cubic = "cubic_texture sky.jpg combinedUVW";
    // Metal's cubic texture is replaced by the same anim_texture and texture lines Wood has, so
    // both materials name fire.png and wood.png.
    script.replace(script.find(cubic), cubic.size(), "anim_texture fire.png 8 0.5\n                texture wood.png");
    writeWholeFile(model.src + "/chair.material", script);
    auto mesh = model.import();
    std::vector<NamePair> pairs = model.names(*mesh);
    // Each listing of the shared files gets a fresh name of its own, as in the library panel.
    int n = 0;
    // Only texture pairs are numbered, so wood.png's first listing becomes T0 and fire.png's first
    // T1. substr keeps the extension.
    for (NamePair& p : pairs)
        if (p.kind == "File" && p.type != "Mesh" && p.type != "MaterialFile")
            p.newName = "T" + std::to_string(n++) + p.name.substr(p.name.find('.'));
    ASSERT_TRUE(mesh->convertMesh(pairs)) << mesh->getLastError();
    const std::string written = readWholeFile(model.lib + "/res/S.material");
    // Both anim_texture lines must use T1, the name given to the first listing of fire.png.
    // Stepping at past each match keeps a hit from being counted twice.
    EXPECT_EQ(2u, [&] {
        std::size_t count = 0;
        for (std::size_t at = 0; (at = written.find("anim_texture T1.png 8 0.5", at)) != std::string::npos; ++at)
            ++count;
        return count;
    }());
    // Frames are copied under the T1 base with the same numbers.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ("fire" + std::to_string(i), readWholeFile(model.lib + "/texture/T1_" + std::to_string(i) + ".png"));
}
