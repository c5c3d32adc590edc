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

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// One output line of the tool: type, source name, new name and new folder.
struct Line {
    std::string type, name, newName, newPath;
};

// status stays -1 when popen fails or the tool does not exit normally.
struct ToolRun {
    int status = -1;
    std::vector<Line> lines; // the tab-separated lines of the output
    int otherLines = 0;      // lines of any other form
};

// Runs the tool through the shell with its error output discarded and reads all of its standard
// output before splitting it into lines and tab-separated fields.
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
    // WEXITSTATUS is meaningful only for a normal exit, so a death by signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        for (std::string field; std::getline(f, field, '\t');)
            fields.push_back(field);
        // A line with three fields gets an empty new path: "Material\tSeat\tN1" becomes Material,
        // Seat, N1 and "". Any count other than three or four goes to otherLines.
        if (fields.size() == 3)
            fields.emplace_back();
        if (fields.size() == 4)
            run.lines.push_back({fields[0], fields[1], fields[2], fields[3]});
        else
            ++run.otherLines;
    }
    return run;
}

// A fresh folder inside `parent`, removed with its content when it goes.
class FolderIn {
public:
    explicit FolderIn(const std::string& parent)
    {
        std::string pattern = parent + "/nestiva-import-XXXXXX";
        // mkdtemp fills in the X's in place. On failure mPath stays empty, so path() is "" and the
        // destructor removes nothing.
        if (mkdtemp(&pattern[0]))
            mPath = pattern;
    }
    ~FolderIn()
    {
        // The error_code overload keeps the destructor from throwing.
        std::error_code ec;
        if (!mPath.empty())
            fs::remove_all(mPath, ec);
    }
    // Not copyable, so no two objects remove the same folder.
    FolderIn(const FolderIn&) = delete;
    FolderIn& operator=(const FolderIn&) = delete;
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

// A fresh working folder seeded from media/ and the model's files in src/;
// by default both in one temporary folder, else each in its own parent.
struct GivenWorkFolder {
    FolderIn workRoot;
    FolderIn srcRoot;
    // Declared after workRoot and srcRoot, so those folders already exist when these paths are
    // formed.
    std::string work = workRoot.path() + "/work";
    std::string src = srcRoot.path() + "/src";

    GivenWorkFolder(const std::string& workParent = fs::temp_directory_path().string(),
                    const std::string& srcParent = fs::temp_directory_path().string())
        : workRoot(workParent), srcRoot(srcParent)
    {
        // fs::copy throws if a target already exists, so each run needs fresh roots.
        fs::copy(NESTIVA_MEDIA_DIR, work, fs::copy_options::recursive);
        fs::copy(std::string(NESTIVA_TEST_DATA) + "/import", src, fs::copy_options::recursive);
    }

    // Every file and folder of the working folder with its size and a hash of its content.
    std::map<std::string, std::string> files() const
    {
        // Keyed by full path, so comparing two snapshots reveals any entry that was added, removed
        // or changed. Non-regular entries count as "<folder>", and files count as "size:hash".
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(work)) {
            if (!e.is_regular_file()) {
                out[e.path().string()] = "<folder>";
                continue;
            }
            const std::string content = readWholeFile(e.path().string());
            out[e.path().string()] =
                std::to_string(content.size()) + ":" + std::to_string(std::hash<std::string>()(content));
        }
        return out;
    }
};

bool oneFileSystem(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    // False when either stat fails; true only when both paths share a device ID.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// Returns the first line with this type and source name, or nullptr.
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

// Imports stool.mesh with its script, checks the reported names and folders, then loads the result
// into the engine from its new folders.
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
    // newPath ends in "/", so newPath + newName is the file's path.
    EXPECT_EQ(given.work + "/mesh/", mesh->newPath);
    EXPECT_EQ(given.work + "/res/", script->newPath);
    EXPECT_EQ(given.work + "/texture/", seatPng->newPath);
    // The description files are named after the new mesh name without its extension.
    const std::string base = mesh->newName.substr(0, mesh->newName.rfind('.'));
    EXPECT_TRUE(fs::exists(given.work + "/resourcexml/" + base + "_desc.xml"));
    EXPECT_TRUE(fs::exists(given.work + "/resourcexml/" + base + "_Render.xml"));
    // flame.png is animated with two frames, and each frame is copied under the new base name plus
    // _0 or _1.
    for (const char* frameNo : {"_0", "_1"})
        EXPECT_TRUE(fs::exists(given.work + "/texture/" + flame->newName.substr(0, flame->newName.rfind('.'))
                               + frameNo + ".png"));

    std::string error;
    ASSERT_TRUE(Reda::MeshFile::engineRunning(error)) << error;
    ScriptErrors errors;
    // The listener must be in place before the group is initialised, since that is when the
    // scripts are parsed. It is cleared afterwards because `errors` goes out of scope.
    Ogre::ScriptCompilerManager::getSingleton().setListener(&errors);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup("ImportCheck");
    groups.addResourceLocation(given.work + "/res", "FileSystem", "ImportCheck");
    groups.addResourceLocation(given.work + "/mesh", "FileSystem", "ImportCheck");
    groups.initialiseResourceGroup("ImportCheck"); // parses the material scripts
    Ogre::ScriptCompilerManager::getSingleton().setListener(nullptr);
    // front() runs only when the expectation fails, that is, when there is at least one message.
    EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();

    Ogre::MaterialPtr seatMaterial = Ogre::MaterialManager::getSingleton().getByName(seat->newName, "ImportCheck");
    ASSERT_TRUE(seatMaterial);
    EXPECT_EQ(seatPng->newName,
              seatMaterial->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureName());
    Ogre::MeshPtr loaded = Ogre::MeshManager::getSingleton().load(mesh->newName, "ImportCheck");
    ASSERT_EQ(2u, loaded->getNumSubMeshes());
    EXPECT_EQ(seat->newName, loaded->getSubMesh(0)->getMaterialName());
    // Submesh order follows the source mesh: Seat first, then Frame.
    EXPECT_EQ(frame->newName, loaded->getSubMesh(1)->getMaterialName());
    // References are released before their resource group is destroyed.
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

// The picture is copied byte for byte into pic/ under its new name, and its description names that
// file.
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

TEST(MeshloomImportTool, ImportsFromAnotherFileSystem)
{
    // The sources on a memory file system, the working folder on the build's disk.
    const std::string shm = "/dev/shm";
    // Skipped when /dev/shm is missing or shares a device with the build folder, because the test
    // needs two file systems.
    if (!fs::is_directory(shm) || oneFileSystem(shm, NESTIVA_BINARY_DIR))
        GTEST_SKIP() << "no second file system beside the build folder";
    GivenWorkFolder given(NESTIVA_BINARY_DIR, shm);
    ASSERT_FALSE(oneFileSystem(given.src, given.work));

    const ToolRun model = runTool(given.work + " " + given.src + "/stool.mesh " + given.src + "/stool.material");
    ASSERT_EQ(0, model.status);
    const Line* seat = find(model, "Texture", "seat.png");
    ASSERT_TRUE(seat);
    EXPECT_EQ(readWholeFile(given.src + "/seat.png"), readWholeFile(seat->newPath + seat->newName));
    const Line* mesh = find(model, "Mesh", "stool.mesh");
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(fs::is_regular_file(mesh->newPath + mesh->newName));

    const ToolRun pic = runTool("--picture " + given.work + " " + given.src + "/frame.png");
    ASSERT_EQ(0, pic.status);
    const Line* picture = find(pic, "Picture", "frame.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(readWholeFile(given.src + "/frame.png"), readWholeFile(picture->newPath + picture->newName));

    // No temporary is left behind in the library folders.
    for (const auto& e : fs::recursive_directory_iterator(given.work))
        EXPECT_EQ(std::string::npos, e.path().string().find(".part")) << e.path();
}

// Each case starts from fresh folders, removes or spoils one source file, runs the tool and
// expects its status: 2 for a wrong argument count, 1 for everything else. The working folder must
// be unchanged afterwards.
TEST(MeshloomImportTool, FailedImportsAddNothing)
{
    struct Case {
        const char* name;
        const char* args; // WORK and SRC stand for the folders
        const char* removed; // a file of src/ removed first, or ""
        int status;
        // How a file of src/ is spoilt first: "" (not), or the file's new
        // content after "=" ("bad.material=" makes an empty file), or
        // "dir:NAME" (a folder), "fifo:NAME" (a named pipe).
        const char* spoilt = "";
    };
    const std::string random = "\x8f\x12\xfe material {\x01\x02 }} texture_unit \xff\xd8\x00\x10";
    const std::vector<Case> cases = {
        {"missing texture", "WORK SRC/stool.mesh SRC/stool.material", "frame.png", 1},
        {"missing script", "WORK SRC/stool.mesh SRC/none.material", "", 1},
        {"missing mesh", "WORK SRC/none.mesh SRC/stool.material", "", 1},
        {"missing picture", "--picture WORK SRC/none.png", "", 1},
        {"no arguments", "", "", 2},
        {"too few arguments", "WORK SRC/stool.mesh", "", 2},
        {"mesh is a folder", "WORK SRC/bad.mesh SRC/stool.material", "", 1, "dir:bad.mesh"},
        {"mesh is empty", "WORK SRC/bad.mesh SRC/stool.material", "", 1, "bad.mesh="},
        {"mesh is a pipe", "WORK SRC/bad.mesh SRC/stool.material", "", 1, "fifo:bad.mesh"},
        {"mesh is random", "WORK SRC/bad.mesh SRC/stool.material", "", 1, "bad.mesh=RANDOM"},
        {"script is a folder", "WORK SRC/stool.mesh SRC/bad.material", "", 1, "dir:bad.material"},
        {"script is empty", "WORK SRC/stool.mesh SRC/bad.material", "", 1, "bad.material="},
        {"script is a pipe", "WORK SRC/stool.mesh SRC/bad.material", "", 1, "fifo:bad.material"},
        {"script is random", "WORK SRC/stool.mesh SRC/bad.material", "", 1, "bad.material=RANDOM"},
        {"script is cut short", "WORK SRC/stool.mesh SRC/bad.material", "", 1, "bad.material=CUT"},
        {"script without the mesh's materials", "WORK SRC/stool.mesh SRC/bad.material", "", 1,
         "bad.material=material Other\n{\n}\n"},
        {"picture is a folder", "--picture WORK SRC/bad.png", "", 1, "dir:bad.png"},
        {"picture is empty", "--picture WORK SRC/bad.png", "", 1, "bad.png="},
        {"picture is a pipe", "--picture WORK SRC/bad.png", "", 1, "fifo:bad.png"},
        {"picture is random", "--picture WORK SRC/bad.png", "", 1, "bad.png=RANDOM"},
        {"picture is cut short", "--picture WORK SRC/bad.png", "", 1, "bad.png=CUTPNG"},
        {"working folder is a file", "SRC/seat.png SRC/stool.mesh SRC/stool.material", "", 1},
    };
    for (const Case& c : cases) {
        GivenWorkFolder given;
        if (*c.removed)
            fs::remove(given.src + "/" + c.removed);
        const std::string spoilt = c.spoilt;
        // "dir:" and "fifo:" put a folder or a named pipe under the given name.
        if (spoilt.compare(0, 4, "dir:") == 0) {
            fs::create_directory(given.src + "/" + spoilt.substr(4));
        } else if (spoilt.compare(0, 5, "fifo:") == 0) {
            ASSERT_EQ(0, mkfifo((given.src + "/" + spoilt.substr(5)).c_str(), 0600));
        } else if (!spoilt.empty()) {
            // The name is what comes before the first '=' and the content is what follows it, so
            // "bad.mesh=" writes an empty file.
            const std::size_t eq = spoilt.find('=');
            std::string content = spoilt.substr(eq + 1);
            if (content == "RANDOM")
                content = random;
            else if (content == "CUT") {
                const std::string whole = readWholeFile(given.src + "/stool.material");
                // CUT and CUTPNG keep the first half of stool.material or seat.png.
                content = whole.substr(0, whole.size() / 2);
            } else if (content == "CUTPNG") {
                const std::string whole = readWholeFile(given.src + "/seat.png");
                content = whole.substr(0, whole.size() / 2);
            }
            writeWholeFile(given.src + "/" + spoilt.substr(0, eq), content);
        }
        std::string args = c.args;
        // Every WORK is replaced first, then every SRC.
        for (std::size_t at; (at = args.find("WORK")) != std::string::npos;)
            args.replace(at, 4, given.work);
        for (std::size_t at; (at = args.find("SRC")) != std::string::npos;)
            args.replace(at, 3, given.src);
        // Snapshot taken right before the run, to compare against the folder after it.
        const auto before = given.files();
        EXPECT_EQ(c.status, runTool(args).status) << c.name;
        EXPECT_EQ(before, given.files()) << c.name;
    }
}
