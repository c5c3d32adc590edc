/*
 * Shared helpers for the library tests: reading and writing whole files, a recursive snapshot of a
 * folder's contents for before-and-after comparison, forked workers with their exit codes, and a
 * capture of the "Library" log channel. LibraryFixture builds a fresh working folder under /tmp
 * for each test from a folder table, changes into it and initialises folderMag there. It also
 * routes message boxes into messages_ so tests can inspect them. Tests then use paths relative to
 * the working directory, which resolve into that test's own folder. TearDown clears the message
 * box hook, returns to the earlier directory and removes every folder it made.
 */
#include "LibraryFixture.h"

#include "folders/folderMag.h"
#include "platform/tessel/SerializeMeshDesc.h"
#include "platform/tessel/SerializePicDesc.h"
#include "platform/tessel/SerializeScene.h"
#include "platform/tessel/SerializeSceneDesc.h"
#include "platform/corelane/logger.h"
#include "platform/win/MessageBox.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testlib {

std::string readFile(const std::string& path)
{
    // A missing file reads as an empty string, since nothing is inserted from a stream that failed
    // to open.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    // A bare file name has an empty parent path, which create_directories cannot take, so "." is
    // used instead.
    fs::create_directories(fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path());
    // trunc replaces earlier content entirely; binary keeps "\r\n" exactly as written.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::vector<int> exitCodesOf(int count, const std::function<int(int)>& work)
{
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        // Each child runs work(i) and leaves through _exit, skipping atexit handlers and static
        // destructors, so only the parent reports test results.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(work(i));
        children.push_back(child);
    }
    std::vector<int> codes;
    for (pid_t child : children) {
        int status = 0;
        // A failed fork (-1), a failed wait or a child ended by a signal each give -1, so the
        // result always has count codes in fork order.
        const bool exited = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status);
        codes.push_back(exited ? WEXITSTATUS(status) : -1);
    }
    return codes;
}

// Keeps only lines on the "Library" channel; the mutex lets text() read while onLog appends.
class LibraryLog::Listener : public yake::logging::log_listener {
public:
    void onLog(int, const std::string& channel, const std::string& line) override
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (channel == "Library")
            text += line + "\n";
    }
    mutable std::mutex mutex;
    std::string text;
};

// Registered on construction and removed in the destructor, so a LibraryLog holds only lines
// logged during its lifetime.
LibraryLog::LibraryLog() : listener_(std::make_shared<Listener>())
{
    yake::logging::logger::instance().addListener(listener_);
}

LibraryLog::~LibraryLog()
{
    yake::logging::logger::instance().removeListener(listener_);
}

std::string LibraryLog::text() const
{
    std::lock_guard<std::mutex> hold(listener_->mutex);
    return listener_->text;
}

std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        files[e.path().string()] = e.is_regular_file() ? readFile(e.path().string()) : std::string("<dir>");
    return files;
}

namespace {

// Rows are name, id and path. Paths ending in '/' are created as folders, "start.html" is not, and
// two rows share "desc/".
const char* kTable[][3] = {
    {"2dfile", "1", "plans/"},         {"scene", "2", "scenes/"},     {"mesh", "3", "meshes/"},
    {"pic", "4", "pics/"},             {"smallpic", "5", "thumbs/"},  {"resourcexml", "6", "desc/"},
    {"renderdesc", "7", "render/"},    {"script", "8", "scripts/"},   {"res", "9", "res/"},
    {"texture", "10", "textures/"},    {"resourceMag", "11", "desc/"}, {"folderRelation", "12", "lib/"},
    {"compressResource", "13", "packages/"}, {"url", "14", "start.html"},
};

}  // namespace

void LibraryFixture::SetUp()
{
    char buf[4096];
    // If getcwd fails, "." is kept as the place to return to.
    oldCwd_ = ::getcwd(buf, sizeof buf) ? buf : ".";
    // Every message box is recorded and answered IDOK, so no test waits on a dialog.
    win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
        messages_.push_back(text);
        return win::IDOK;
    });
    // Five top-level folders, including 24999, which entries for unknown folders need.
    makeWorkingFolder("<0(3 Models)><0(4 Pictures)><0(12 Wallpapers)><0(24999 Other)><0(2 Scenes)>");
}

void LibraryFixture::TearDown()
{
    win::setMessageBoxFunction(nullptr);
    // Returns to the earlier directory before the working folders are removed, so the process is
    // never left inside a deleted folder.
    if (::chdir(oldCwd_.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << oldCwd_;
    for (const auto& w : workFolders_) {
        std::error_code ec;
        fs::remove_all(w, ec);
    }
}

void LibraryFixture::makeWorkingFolder(const std::string& relation)
{
    // mkdtemp replaces XXXXXX with a unique suffix and creates the folder.
    char tmpl[] = "/tmp/nestiva-lib-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    workFolders_.push_back(root_);
    // folderMag.dat is a count line, then one row per entry with length-prefixed name and path,
    // e.g. "4 mesh 3 7 meshes/".
    std::string table = std::to_string(std::size(kTable)) + "\n";
    for (const auto& r : kTable) {
        table += std::to_string(std::string(r[0]).size()) + " " + r[0] + " " + r[1] + " " +
                 std::to_string(std::string(r[2]).size()) + " " + r[2] + "\n";
        if (std::string(r[2]).back() == '/')
            fs::create_directories(root_ + "/" + r[2]);
    }
    writeFile(root_ + "/folderMag.dat", table);
    writeFile(root_ + "/desc/resourceMag.txt", "0 0 0\r\n");
    writeFile(root_ + "/lib/relation.txt", relation);
    ASSERT_EQ(::chdir(root_.c_str()), 0);
    // Runs after the chdir, with root_ as the base, and again whenever a test makes another
    // working folder.
    folderMag::Instance().Init(root_, "folderMag.dat");
}

std::unique_ptr<ResourceMag> LibraryFixture::openLibrary()
{
    // Each call gives a new ResourceMag over the current working folder's files.
    return std::make_unique<ResourceMag>();
}

// Writes the picture under pics/, a thumbnail under thumbs/ with ext appended, and a description
// in desc/ that names both; returns the description's name relative to desc/.
std::string LibraryFixture::addPicture(const std::string& name, int objectType, const std::string& ext)
{
    const std::string desc = name + ".desc.xml";
    writeFile("pics/" + name, "picture bytes of " + name + std::string(2000, 'p'));
    writeFile("thumbs/" + name + "." + ext, "thumb of " + name);
    Tessel::SerializePicDesc doc("desc/" + desc);
    doc.setPicInfo(name, name);
    doc.setPicProperty("objectType", std::to_string(objectType));
    doc.setPicProperty("caption", "caption " + name);
    doc.setPicProperty("pic", name + "." + ext);
    EXPECT_TRUE(doc.save());
    return desc;
}

// Like addPicture for a model: mesh, render description and png thumbnail, plus a script file and
// its textures for each material, all named from the description saved in desc/.
std::string LibraryFixture::addModel(const std::string& name, int objectType,
                                     const std::vector<std::pair<std::string, std::vector<std::string>>>& materials)
{
    const std::string desc = name + ".desc.xml";
    writeFile("meshes/" + name, "mesh " + name + std::string(5000, 'm'));
    writeFile("desc/" + name + ".render.xml", "render " + name);
    writeFile("thumbs/" + name + ".png", "thumb " + name);
    std::vector<Tessel::MaterialStruct> ms;
    for (const auto& m : materials) {
        Tessel::MaterialStruct s;
        s.name = m.first;
        s.materialFile = m.first + ".material";
        writeFile("scripts/" + s.materialFile, "material " + m.first + "\n{\n}\n");
        for (const auto& t : m.second) {
            s.textures.push_back({t, t});
            writeFile("textures/" + t, "texture " + t);
        }
        ms.push_back(s);
    }
    Tessel::SerializeMeshDesc doc("desc/" + desc);
    doc.setMeshInfo(name, name, ms);
    doc.setRenderPropInfo(name, name + ".render.xml");
    doc.setProperty("objectType", std::to_string(objectType));
    doc.setProperty("caption", "model " + name);
    doc.setProperty("pic", name + ".png");
    EXPECT_TRUE(doc.save());
    return desc;
}

std::string LibraryFixture::addScene(const std::string& name, const std::vector<std::string>& models)
{
    // The scene document and its description refer to each other; the
    // description is the scene resource's own.
    const std::string desc = name + ".desc.xml";
    Tessel::SerializeScene scene("scenes/" + name);
    scene.setSceneDescInfo(desc, desc);
    Tessel::SceneNodeInfo node;
    node.name = "node";
    for (const auto& m : models)
        node.entities.push_back({m + "_entity", m, false, 0});
    scene.setSceneNode(node);
    EXPECT_TRUE(scene.save());
    // The scene's own description names the scene and carries objectType 2, while the scene
    // document names this description.
    Tessel::SerializeSceneDesc own("desc/" + desc);
    own.addSceneInfo(name, name);
    own.addProperty("objectType", "2");
    own.addProperty("pic", name + ".jpg");
    writeFile("thumbs/" + name + ".jpg", "scene thumb");
    EXPECT_TRUE(own.save());
    return desc;
}

}  // namespace testlib
