// The shipped sample library: library_dump finds it whole; the generator run
// into an empty working folder writes the same library byte for byte; each
// mesh names only materials that its script defines and every script parses
// without engine errors; a model, a floor and the flat exported as a package
// and imported into a working folder with the folder tree but no resources
// list whole there.
#include "import/MeshFile.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/TempFolder.h"

#include <OgreDataStream.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// Runs a shell command with stderr thrown away, reads its whole stdout in 4096-byte chunks until
// EOF, and optionally hands back the text.
int run(const std::string& command, std::string* out = nullptr)
{
    std::FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!p)
        return -1;
    char buffer[4096];
    std::size_t n;
    std::string text;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        text.append(buffer, n);
    // pclose waits for the command to end and gives its wait status.
    const int status = ::pclose(p);
    if (out)
        *out = text;
    // Returns the exit code, or -1 when popen failed or the command did not exit normally, for
    // example when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const fs::path& path)
{
    // Binary mode keeps CR bytes, so CR LF files compare exactly; a missing file gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Only these folders are created in a working folder and searched for generated "nestiva_" files.
const char* const kLibraryFolders[] = {"mesh", "res", "texture", "pic", "smallpic", "resourcexml", "plan"};

// A working folder with media's folder table, empty library folders, the
// folder tree without any resource and an empty registry.
void emptyWorkingFolder(const fs::path& work)
{
    fs::copy_file(fs::path(NESTIVA_MEDIA_DIR) / "folderMag.dat", work / "folderMag.dat");
    for (const char* f : kLibraryFolders)
        fs::create_directories(work / f);
    fs::create_directories(work / "library");
    const std::string tree = readAll(fs::path(NESTIVA_MEDIA_DIR) / "library/relation.txt");
    // Every "<1(" ... ")>" group is stripped from media's tree, so the folders remain but no
    // resource is filed in any of them.
    std::ofstream(work / "library/relation.txt") << std::regex_replace(tree, std::regex("<1\\([^)]*\\)>"), "");
    // An all-zero header makes an empty registry that loads without error.
    std::ofstream(work / "library/resourceMag.txt") << "0 0 0\r\n";
}

TEST(SampleLibrary, ListsWholeInMedia)
{
    std::string out;
    EXPECT_EQ(run(std::string(LIBRARY_DUMP) + " " + NESTIVA_MEDIA_DIR, &out), 0);
    // The first line pins the counts; the full text must then equal the committed dump.
    EXPECT_EQ(out.substr(0, out.find('\n')), "folders: 11 resources: 25");
    EXPECT_EQ(out, readAll(fs::path(NESTIVA_TEST_DATA) / "sample_library_dump.txt"));
}

TEST(SampleLibrary, GeneratorWritesTheCommittedLibrary)
{
    TempFolder work;
    emptyWorkingFolder(work.path());
    std::string out;
    ASSERT_EQ(run(std::string(LIBRARY_GEN) + " " + work.path(), &out), 0);
    // The summary's 12+6+6+1 = 25 resources match the 25 the dump reports.
    EXPECT_NE(out.find("sample library: 12 models, 6 wallpapers, 6 floors, 1 plan\n"), std::string::npos);
    EXPECT_EQ(run(std::string(LIBRARY_DUMP) + " " + work.path(), &out), 0);
    EXPECT_EQ(out, readAll(fs::path(NESTIVA_TEST_DATA) / "sample_library_dump.txt"));
    int compared = 0;
    for (const char* f : kLibraryFolders)
        for (const auto& entry : fs::directory_iterator(fs::path(NESTIVA_MEDIA_DIR) / f)) {
            const std::string name = entry.path().filename().string();
            // rfind(prefix, 0) matches only at position 0, so this keeps just the names that begin
            // with "nestiva_".
            if (name.rfind("nestiva_", 0) != 0)
                continue;
            ++compared;
            // Byte for byte: the generator must reproduce every committed file exactly.
            EXPECT_EQ(readAll(entry.path()), readAll(work.path() + "/" + f + "/" + name)) << f << "/" << name;
        }
    // 12 meshes, 12 scripts, 28 textures, 12 pictures, 25 thumbnails, 37 descriptions, the plan.
    EXPECT_EQ(compared, 127);
    // Over 8 MB would not belong in the source tree.
    std::uintmax_t bytes = 0;
    for (const char* f : kLibraryFolders)
        for (const auto& entry : fs::directory_iterator(fs::path(NESTIVA_MEDIA_DIR) / f))
            if (entry.path().filename().string().rfind("nestiva_", 0) == 0)
                bytes += fs::file_size(entry.path());
    // 8u << 20 is 8388608 bytes, that is 8 MiB.
    EXPECT_LT(bytes, 8u << 20);
}

// Engine messages that report a failure while scripts and meshes load.
class ErrorCatcher : public Ogre::LogListener
{
public:
    // The message is lowercased so "Error" and "ERROR" are caught too; a critical level is caught
    // whatever its text.
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                       bool&) override
    {
        std::string lower = message;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (level == Ogre::LML_CRITICAL || lower.find("error") != std::string::npos)
            errors.push_back(message);
    }
    std::vector<std::string> errors;
};

TEST(SampleLibrary, MeshesNameOnlyMaterialsTheirScriptsDefine)
{
    std::string error;
    ErrorCatcher catcher;
    // Attached before any script is parsed and detached at the end, so it sees every load in the
    // loop.
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&catcher);
    const fs::path media(NESTIVA_MEDIA_DIR);
    int meshes = 0;
    for (const auto& entry : fs::directory_iterator(media / "mesh")) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("nestiva_", 0) != 0)
            continue;
        ++meshes;
        // Drops the 5 bytes of ".mesh" to get the script's base name.
        const std::string slug = file.substr(0, file.size() - 5);
        // One resource group per mesh, so a material defined by another mesh's script cannot
        // satisfy this mesh.
        const std::string group = "sample_" + slug;
        Ogre::ResourceGroupManager::getSingleton().createResourceGroup(group);
        std::ifstream script(media / "res" / (slug + ".material"), std::ios::binary);
        ASSERT_TRUE(script) << slug;
        // false tells the stream not to free the ifstream, which lives on this stack frame.
        Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(&script, false));
        Ogre::MaterialManager::getSingleton().parseScript(stream, group);
        std::vector<std::string> names;
        // readMaterialNames reads the material names the mesh file refers to; each must exist in
        // this mesh's group.
        ASSERT_TRUE(Reda::MeshFile::readMaterialNames(entry.path().string(), names, error)) << error;
        EXPECT_FALSE(names.empty()) << slug;
        for (const std::string& name : names)
            EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists(name, group)) << slug << ": " << name;
        // Destroying the group lets the next mesh start with none of this mesh's materials.
        Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(group);
    }
    EXPECT_EQ(meshes, 12);
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&catcher);
    // The streamed message is built only when the check fails, so front() is reached only when
    // errors holds at least one entry.
    EXPECT_TRUE(catcher.errors.empty()) << catcher.errors.front();
}

TEST(SampleLibrary, OneModelFolderAsAUserHasIt)
{
    TempFolder folder;
    const std::string gen = LIBRARY_GEN;
    // --model-folder writes one model's files into a folder of its own, as a user would get them.
    EXPECT_EQ(run(gen + " --model-folder sofa3 " + folder.file("sofa")), 0);
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder.file("sofa")))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"nestiva_sofa3.mesh", "nestiva_sofa3.material", "nestiva_sofa3_fabric.jpg",
                                            "nestiva_sofa3_legs.jpg", "nestiva_sofa3_preview.jpeg"}));
    // Exit code 1 for an unknown model or for a destination that is not a working folder; 2 when
    // the destination or all arguments are missing.
    EXPECT_EQ(run(gen + " --model-folder no_such_model " + folder.file("none")), 1);
    EXPECT_EQ(run(gen + " --model-folder sofa3"), 2);
    EXPECT_EQ(run(gen), 2);
    EXPECT_EQ(run(gen + " " + folder.file("not_a_working_folder")), 1);
}

TEST(SampleLibrary, ExportedAndImportedIntoAnEmptyLibraryListsWhole)
{
    TempFolder scratch;
    const std::string pkg = scratch.file("sample.nvsx");
    // Exports one mesh, one floor picture and one plan, each with what it needs, into a single
    // package.
    ASSERT_EQ(run(std::string(NVSX_PACK) + " export " + NESTIVA_MEDIA_DIR + " -o " + pkg +
                  " nestiva_sofa3.mesh nestiva_floor_oak.jpg nestiva_flat.2dhouse"),
              0);
    TempFolder work;
    // The working folder has the folder tree and an empty registry, so everything listed
    // afterwards came from the package.
    emptyWorkingFolder(work.path());
    ASSERT_EQ(run(std::string(NVSX_PACK) + " import " + pkg + " " + work.path()), 0);
    std::string out;
    EXPECT_EQ(run(std::string(LIBRARY_DUMP) + " " + work.path(), &out), 0) << out;
    // 3 resources, one for each name passed to the export.
    EXPECT_EQ(out.substr(0, out.find('\n')), "folders: 11 resources: 3");
    // Each dump line is tab-separated; these check the mesh and the plan with their captions as
    // the package carried them.
    EXPECT_NE(out.find("resource\t2\t1001\tnestiva_sofa3.mesh\t3\t三人沙发\tthumb\t6\t0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("nestiva_flat.2dhouse\t1\t样板户型\tthumb\t2\t0\n"), std::string::npos) << out;
}

} // namespace
