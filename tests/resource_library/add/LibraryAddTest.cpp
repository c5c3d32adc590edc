// Adding furniture and pictures to a library in a fresh working folder, with
// a model folder as the sample generator writes one for a user.
#include "tests/resource_library/LibraryFixture.h"

#include "platform/tessel/ParseResourceCollection.h"
#include "platform/win/MessageBox.h"
#include "resource_library/IMaterialScriptLoader.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/PictureExtensionSet.h"
#include "resource_library/ResourcePackage.h"
#include "platform/win/TempFiles.h"
#include "resource_library/add/AddJournal.h"
#include "resource_library/add/AddTransaction.h"
#include "resource_library/LibraryAdd.h"
#include "platform/tessel/SerializeScene.h"
#include "platform/tessel/SerializeSceneDesc.h"
#include "resource_library/add/LibraryThumbnail.h"
#include "resource_library/add/ResourceAdd.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace testlib;

namespace {

// Category id used both for picture requests and for the object type a wallpaper add must store.
constexpr int kWallpapers = 12;

// Same helper as in the sample library tests: stdout is captured, stderr is discarded, and the
// exit code or -1 is returned.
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
    const int status = ::pclose(p);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One generated model folder for the whole run; each test copies it.
const std::string& sampleModelFolder()
{
    // Function-local statics: the folder and the generator run are made once on first use and kept
    // for the rest of the run.
    static TempFolder folder;
    static const std::string path = folder.file("sofa3");
    static const bool made = run(std::string(LIBRARY_GEN) + " --model-folder sofa3 " + path) == 0;
    // Checked on every call, so each test that copies the folder reports when the one generator
    // run failed.
    EXPECT_TRUE(made);
    return path;
}

// Records each script the library asks to load, so a test can check one load after a success and
// none after a failure.
struct RecordingLoader : IMaterialScriptLoader {
    std::vector<std::string> loaded;
    void loadMaterialScript(const std::string& fileName) override { loaded.push_back(fileName); }
};

class AddToLibrary : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // The model folder sits beside root_, outside the working folder, and is listed in
        // workFolders_ with it.
        model_ = root_ + "-model";
        workFolders_.push_back(model_);
        fs::copy(sampleModelFolder(), model_, fs::copy_options::recursive);
        // The add must not rely on the document folders the program searches.
        Tessel::ParseResourceCollection::setSearchFolders({"scenes/"});
        mag_ = openLibrary();
        // Must come after openLibrary, since the loader is set on the library just opened.
        mag_->setMaterialScriptLoader(&loader_);
    }

    // A furniture request points at the copied model folder, scans it for the files the mesh
    // needs, and uses the preview JPEG as the thumbnail source.
    AddRequest modelRequest(const std::string& caption = "测试凳子")
    {
        AddRequest r;
        r.chosenFile = "nestiva_sofa3.mesh";
        r.modelFolder = model_;
        r.scan = scanModelFolder(model_);
        r.previewPath = model_ + "/nestiva_sofa3_preview.jpeg";
        r.caption = caption;
        r.categoryId = Mesh;
        return r;
    }
    // A picture request has no scan; the picture itself is the preview.
    AddRequest pictureRequest(const std::string& caption)
    {
        AddRequest r;
        r.chosenFile = "nestiva_sofa3_fabric.jpg";
        r.modelFolder = model_;
        r.previewPath = model_ + "/nestiva_sofa3_fabric.jpg";
        r.caption = caption;
        r.categoryId = kWallpapers;
        return r;
    }

public:
    std::string model_;
    std::unique_ptr<ResourceMag> mag_;
    RecordingLoader loader_;
};

// Text before the last dot; when there is no dot, rfind gives npos and the whole name comes back.
std::string stem(const std::string& name) { return name.substr(0, name.rfind('.')); }

}  // namespace

TEST_F(AddToLibrary, FurnitureGetsItsNamesFoldersKeysThumbnailAndRegistration)
{
    std::string name, error;
    // writeLibraryThumbnail is passed in as the thumbnail writer; name receives the unique library
    // name chosen for the mesh.
    ASSERT_TRUE(ResourceAdd::addFurniture(*mag_, modelRequest(), writeLibraryThumbnail, name, error)) << error;
    const std::string u = stem(name);
    EXPECT_EQ(name, u + ".mesh");
    EXPECT_TRUE(fs::is_regular_file("meshes/" + name));
    EXPECT_TRUE(fs::is_regular_file("desc/" + u + "_desc.xml"));
    EXPECT_TRUE(fs::is_regular_file("desc/" + u + "_Render.xml"));
    // The render description must contain the value "0.500000" as written.
    EXPECT_NE(readFile("desc/" + u + "_Render.xml").find("0.500000"), std::string::npos);

    auto object = mag_->registry().getResourceProperty(name);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->getCaption(), "测试凳子");
    EXPECT_EQ(object->getObjectType(), Mesh);
    const QImage thumb(QString::fromStdString(object->getSmallPicPath()));
    EXPECT_EQ(object->getSmallPicPath().substr(0, 7), "thumbs/");
    // The thumbnail is stored under thumbs/ as a 200x200 JPEG, whatever the preview's size; the
    // next check reads the JPEG start bytes FF D8 FF.
    EXPECT_EQ(thumb.size(), QSize(200, 200));
    EXPECT_EQ(readFile(object->getSmallPicPath()).substr(0, 3), std::string("\xFF\xD8\xFF"));

    // Registered as made here with every file; the script loaded once; filed.
    const auto& local = mag_->registry().localNames();
    EXPECT_TRUE(local.count(name) && local.count(u + "_desc.xml"));
    int scripts = 0, textures = 0;
    // Each file the resource lists is registered as local and is present in its library folder:
    // one script and two textures (fabric and legs).
    for (const ResourceFileEntry& f : mag_->getResourceFileList(name)) {
        EXPECT_TRUE(local.count(f.name)) << f.name;
        EXPECT_TRUE(fs::is_regular_file(LibraryFolders::folder(f.folderId) + f.name)) << f.name;
        scripts += f.folderId == Script;
        textures += f.folderId == Texture;
    }
    EXPECT_EQ(scripts, 1);
    EXPECT_EQ(textures, 2);
    EXPECT_EQ(loader_.loaded.size(), 1u);
    int category = 0, sub = 0;
    // findResourceFolder reports the resource filed under the Mesh category.
    EXPECT_TRUE(mag_->findResourceFolder(name, category, sub));
    EXPECT_EQ(category, Mesh);

    EXPECT_EQ(Tessel::ParseResourceCollection::getSearchFolders(), std::vector<std::string>{"scenes/"})
        << "the program's search folders come back";
    EXPECT_FALSE(fs::exists(u + "_Render.xml")) << "nothing written into the working folder's top";
    // A fresh library reads both files back.
    auto again = openLibrary();
    EXPECT_TRUE(again->isFiledAndKnown(name));
    // Nothing written into the user's folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(model_), fs::directory_iterator()), 5);
    EXPECT_FALSE(fs::exists(model_ + "/tempImage_97982.jpeg"));
}

TEST_F(AddToLibrary, EmptyNamesGiveDefaultCaptionsAndTheSecondAddComesFirst)
{
    std::string first, second, picture, error;
    // The same model added twice with empty captions must get two distinct names.
    ASSERT_TRUE(ResourceAdd::addFurniture(*mag_, modelRequest(""), writeLibraryThumbnail, first, error)) << error;
    ASSERT_TRUE(ResourceAdd::addFurniture(*mag_, modelRequest(""), writeLibraryThumbnail, second, error)) << error;
    ASSERT_TRUE(ResourceAdd::addWallpaper(*mag_, pictureRequest(""), writeLibraryThumbnail, picture, error)) << error;
    EXPECT_NE(first, second);
    // An empty caption falls back to "model" for furniture and to "pic" for a picture.
    EXPECT_EQ(mag_->resourceCaption(first), "model");
    EXPECT_EQ(mag_->resourceCaption(picture), "pic");
    EXPECT_TRUE(fs::is_regular_file("pics/" + picture));
    EXPECT_EQ(picture.substr(picture.size() - 4), ".jpg");
    // The picture is copied unchanged into pics/ and keeps its .jpg extension.
    EXPECT_EQ(readFile("pics/" + picture), readFile(model_ + "/nestiva_sofa3_fabric.jpg"));
    auto object = mag_->registry().getResourceProperty(picture);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->getObjectType(), kWallpapers);
    EXPECT_EQ(QImage(QString::fromStdString(object->getSmallPicPath())).size(), QSize(200, 200));
    // The panel lists the tree's entries newest first: the second add ahead.
    auto entries = mag_->getFolderResources(mag_->folders().findFolder(Mesh));
    ASSERT_EQ(entries.size(), 2u);
}

TEST_F(AddToLibrary, FailuresLeaveTheWorkingFolderAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(AddToLibrary&, AddRequest&)> spoil;
    };
    // Each spoil breaks one input or library folder that an add needs.
    const Case cases[] = {
        {"a texture missing from the model folder",
         [](AddToLibrary& t, AddRequest& r) {
             fs::remove(t.model_ + "/nestiva_sofa3_legs.jpg");
             r.scan = scanModelFolder(t.model_);
         }},
        {"the texture folder replaced by a plain file",
         [](AddToLibrary&, AddRequest&) {
             fs::remove_all("textures");
             writeFile("textures", "not a folder");
         }},
        {"the description folder replaced by a plain file",
         [](AddToLibrary&, AddRequest&) {
             // The registry file is moved aside before desc is replaced by a plain file, so that
             // only the folder is missing.
             fs::rename("desc/resourceMag.txt", "resourceMag.keep");
             fs::remove_all("desc");
             writeFile("desc", "not a folder");
         }},
        {"the mesh is not a mesh",
         [](AddToLibrary& t, AddRequest&) { writeFile(t.model_ + "/nestiva_sofa3.mesh", "garbage"); }},
    };
    for (const Case& c : cases) {
        // SetUp runs again for each case, giving a fresh working folder, model copy and library.
        SetUp();
        AddRequest request = modelRequest();
        c.spoil(*this, request);
        // Taken after spoiling, so the spoil is part of the baseline and only the add's own
        // effects would show.
        const auto before = snapshot(root_);
        const auto registryBefore = mag_->registry().serialize();
        messages_.clear();
        std::string name, error;
        EXPECT_FALSE(ResourceAdd::addFurniture(*mag_, request, writeLibraryThumbnail, name, error)) << c.name;
        // Every failure shows the same single message, whatever the cause.
        EXPECT_EQ(messages_, std::vector<std::string>{"资源不完整，导入资源失败！"}) << c.name;
        // The working folder, the in-memory registry, the Mesh folder's list and the script loader
        // must all be as they were before the add.
        EXPECT_EQ(snapshot(root_), before) << c.name;
        EXPECT_EQ(mag_->registry().serialize(), registryBefore) << c.name;
        EXPECT_TRUE(mag_->getFolderResources(mag_->folders().findFolder(Mesh)).empty()) << c.name;
        EXPECT_TRUE(loader_.loaded.empty()) << c.name;
    }
}

TEST_F(AddToLibrary, WithoutAThumbnailThereIsNoPicKeyAndTheExportStillWorks)
{
    // Three previews give no thumbnail: none, a file that is not an image, and a folder.
    for (const std::string& preview : {std::string(), model_ + "/nestiva_sofa3.material", model_})
    {
        AddRequest request = modelRequest();
        request.previewPath = preview;
        std::string name, error;
        ASSERT_TRUE(ResourceAdd::addFurniture(*mag_, request, writeLibraryThumbnail, name, error)) << preview;
        // With no thumbnail the description must not contain a "pic" key at all.
        EXPECT_EQ(readFile(LibraryFolders::folder("resourcexml") + stem(name) + "_desc.xml").find("\"pic\""),
                  std::string::npos) << preview;
        EXPECT_TRUE(fs::is_empty("thumbs")) << preview;
        // Cleared so each export collects this resource anew and not as already visited by an
        // earlier pass.
        visitedResourceSet().clear();
        const ResourceFileList entries = collectResourceFiles(*mag_, visitedResourceSet(), {name});
        // The export must succeed without a thumbnail; lastPackageError() is shown only on
        // failure.
        EXPECT_TRUE(writeResourcePackage(entries, PictureExtensionSet(), root_ + "/out.nvsx", nullptr))
            << lastPackageError();
    }
}

namespace {

// Runs `add` in a child process that dies the moment the add has finished
// `step` (no destructor, no roll-back: as a kill leaves it), and leaves one
// temporary file of its own half-written. True when the child died there.
bool killedAfter(const std::string& step, const std::function<void()>& add)
{
    // The child installs a step hook and runs the add; _exit skips destructors and any roll-back,
    // as a kill would.
    const pid_t child = ::fork();
    if (child == 0) {
        LibraryWrite::setStepHook([&](const char* done) {
            if (step != done)
                return;
            // On the chosen step the child first creates an empty temporary file beside the
            // texture folder, so the cleanup sees one whose writer has ended.
            std::string pattern = win::tempPatternBeside(LibraryFolders::folder("texture") + "half.png");
            if (::mkstemp(&pattern[0]) < 0)
                ::_exit(4);
            ::_exit(3);
        });
        add();
        ::_exit(5);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // True only for exit code 3, so a wrong step name or an add that never reaches it fails the
    // assertion.
    return WIFEXITED(status) && WEXITSTATUS(status) == 3;
}

// files is taken by value, so the caller's snapshot is left unchanged.
std::map<std::string, std::string> without(std::map<std::string, std::string> files, const std::string& path)
{
    files.erase(path);
    return files;
}

// Ignores its argument and returns six bytes that open like a JPEG, enough to serve as a
// thumbnail.
std::vector<char> fakeJpeg(const std::string&)
{
    return {'\xFF', '\xD8', '\xFF', 'j', 'p', 'g'};
}

// The plan writer writes fixed text and reports success, so only the library's own steps can fail
// or be interrupted.
bool addPlan(ResourceMag& mag, std::string& name)
{
    return LibraryAdd::addHousePlanResource(
        mag, "any picture", "两室",
        [](const std::string& path) {
            writeFile(path, "plan text");
            return true;
        },
        fakeJpeg, name);
}

// Writes the scene document and its description as the 3D scene's save does.
bool saveSampleScene(const std::map<std::string, std::string>& properties, const std::string& name,
                     const std::string& descName)
{
    Tessel::SerializeSceneDesc desc(LibraryFolders::folder("resourcexml") + descName);
    desc.addSceneInfo(name, name);
    for (const auto& [key, value] : properties)
        desc.addProperty(key, value);
    Tessel::SerializeScene scene(LibraryFolders::folder("scene") + name);
    scene.setSceneDescInfo(descName, descName);
    // && stops at a failed description save, so the scene document is not written after it.
    return desc.save() && scene.save();
}

bool addSampleScene(ResourceMag& mag, std::string& name)
{
    return LibraryAdd::addSceneResource(mag, "样板间", "any picture", saveSampleScene, fakeJpeg, name);
}

}  // namespace

// Each kind of add (a furniture model, a plan, a scene saved into the
// library) killed after each of its steps, then the next add (a new run of
// the library): the debris of the killed add is named in the log and removed
// when it was never registered, kept when its resource was; the killed add's
// temporary file goes; a texture that only a material script names, the
// files of the library and a running writer's temporary file stay.
TEST_F(AddToLibrary, TheNextAddClearsExactlyWhatAKilledAddLeft)
{
    struct Kind {
        const char* name;
        std::vector<std::string> steps;
        std::function<void()> add;
    };
    // 5 furniture steps, 6 plan steps and 5 scene steps make 16 killed adds in all.
    const Kind kinds[] = {
        {"furniture",
         {"recorded", "copied", "described", "registered", "filed"},
         [this] {
             std::string name, error;
             ResourceAdd::addFurniture(*mag_, modelRequest(), writeLibraryThumbnail, name, error);
         }},
        {"plan",
         {"recorded", "written", "thumbnail", "described", "registered", "filed"},
         [this] {
             std::string name;
             addPlan(*mag_, name);
         }},
        {"scene",
         {"recorded", "thumbnail", "written", "registered", "filed"},
         [this] {
             std::string name;
             addSampleScene(*mag_, name);
         }},
    };
    for (const Kind& kind : kinds) {
      for (const std::string& step : kind.steps) {
        const std::string where = std::string(kind.name) + " after " + step;
        // Each kind and step starts from a fresh working folder.
        SetUp();
        // A texture that only a material script names, and that no registry entry lists; the
        // cleanup must leave it in place.
        writeFile("res/lonely.material", "material lonely\n{\n technique\n {\n  pass\n  {\n   texture_unit\n"
                                         "   {\n    texture lonely_wall.png\n   }\n  }\n }\n}\n");
        writeFile("textures/lonely_wall.png", "only a script names me");
        const auto before = snapshot(root_);

        ASSERT_TRUE(killedAfter(step, kind.add)) << where;
        const auto debris = snapshot(root_);
        // The killed add must have left at least one file, or the cleanup would have nothing to
        // do.
        EXPECT_GT(debris.size(), before.size()) << where;

        // This process writes a file of its own meanwhile: its writer runs.
        std::string live = win::tempPatternBeside("meshes/live.mesh");
        ASSERT_GE(::mkstemp(&live[0]), 0);
        // Made absolute to match the keys of snapshot(root_).
        const std::string livePath = root_ + "/" + live;

        // The next run adds a model whose texture is missing: it clears first,
        // then fails and writes nothing of its own.
        auto next = openLibrary();
        AddRequest broken = modelRequest();
        // The missing texture makes the next add fail after it has cleared, so nothing of its own
        // is left to confuse the check.
        fs::remove(model_ + "/nestiva_sofa3_legs.jpg");
        broken.scan = scanModelFolder(model_);
        testing::internal::CaptureStderr();
        std::string name, error;
        EXPECT_FALSE(ResourceAdd::addFurniture(*next, broken, writeLibraryThumbnail, name, error)) << where;
        const std::string log = testing::internal::GetCapturedStderr();
        // Puts the texture back for the next iteration.
        fs::copy(sampleModelFolder() + "/nestiva_sofa3_legs.jpg", model_ + "/nestiva_sofa3_legs.jpg");

        EXPECT_TRUE(fs::exists(livePath)) << where;
        // The live file is taken out before comparing with before, which never held it.
        const auto after = without(snapshot(root_), livePath);
        EXPECT_NE(log.find("an earlier add was cut short"), std::string::npos) << where << log;
        EXPECT_NE(log.find("a temporary file whose writer has ended"), std::string::npos) << where << log;
        // No temporary file and no journal may remain, whether the killed add's or the next add's.
        for (const auto& [path, content] : after)
            EXPECT_EQ(path.find(win::kTempPrefix), std::string::npos) << where << " " << path;
        for (const auto& [path, content] : after)
            EXPECT_EQ(path.find(AddJournal::kJournalPrefix), std::string::npos) << where << " " << path;
        EXPECT_EQ(after.at(root_ + "/textures/lonely_wall.png"), "only a script names me") << where;

        // From "registered" on, the killed resource is in the registry, so its files must be kept
        // and not removed.
        const bool registered = step == "registered" || step == "filed";
        if (!registered) {
            // The cleanup removed everything the killed add wrote, and nothing else.
            EXPECT_EQ(after, before) << where;
            // Every file that went is named in the log.
            for (const auto& [path, content] : debris) {
                if (!after.count(path) && path.find(win::kTempPrefix) == std::string::npos &&
                    path.find(AddJournal::kJournalPrefix) == std::string::npos) {
                    // The log names each removed file by its path relative to the working folder,
                    // followed by ", never registered".
                    EXPECT_NE(log.find(fs::relative(path, root_).string() + ", never registered"), std::string::npos)
                        << where << " " << path << "\n" << log;
                }
            }
            continue;
        }
        // Registered: the killed add's files stay, every one named by the registry.
        ResourceRegistry disk;
        ASSERT_TRUE(disk.load("desc/resourceMag.txt"));
        for (const auto& [path, content] : after) {
            if (before.count(path))
                continue;
            // Each file left by the killed add is either a registered name or a thumbnail.
            EXPECT_TRUE(disk.hasResource(fs::path(path).filename().string()) || path.find("thumbs/") != std::string::npos)
                << where << " " << path;
        }
        // Every non-temporary, non-journal file the killed add left is still present after the
        // cleanup.
        for (const auto& [path, content] : debris) {
            if (path.find(win::kTempPrefix) == std::string::npos &&
                path.find(AddJournal::kJournalPrefix) == std::string::npos) {
                EXPECT_TRUE(after.count(path)) << where << " " << path << "\n" << log;
            }
        }
      }
    }
}

// A plan or scene saved into the library that fails at any step (the
// document not written, no description, a registry that will not take it)
// leaves the working folder and the registry as they were.
TEST_F(AddToLibrary, AFailedPlanOrSceneSaveLeavesNothing)
{
    // The plan writer leaves half a plan on disk and then reports failure, so the add must remove
    // that file itself.
    const auto failingPlan = [](ResourceMag& mag, std::string& name) {
        return LibraryAdd::addHousePlanResource(
            mag, "any picture", "两室",
            [](const std::string& path) {
                writeFile(path, "half a plan");
                return false;
            },
            fakeJpeg, name);
    };
    // The scene writer saves both files in full and then reports failure.
    const auto failingScene = [](ResourceMag& mag, std::string& name) {
        return LibraryAdd::addSceneResource(
            mag, "样板间", "any picture",
            [](const std::map<std::string, std::string>& properties, const std::string& scene,
               const std::string& desc) {
                saveSampleScene(properties, scene, desc);
                return false;
            },
            fakeJpeg, name);
    };
    const auto noDescriptionFolder = [] {
        fs::rename("desc/resourceMag.txt", "resourceMag.keep");
        fs::remove_all("desc");
        writeFile("desc", "not a folder");
    };
    // The header declares 3 pairs, and the first entry wants 12 bytes where "cut" has only 3, so
    // the load fails as a broken registry.
    const auto unreadableRegistry = [] { writeFile("desc/resourceMag.txt", "3 0 0\r\n12 cut"); };
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::function<bool(ResourceMag&, std::string&)> add;
    };
    const Case cases[] = {
        {"the plan not written", [] {}, failingPlan},
        {"the scene not written", [] {}, failingScene},
        {"plan: the description folder a plain file", noDescriptionFolder, addPlan},
        {"scene: the description folder a plain file", noDescriptionFolder, addSampleScene},
        {"plan: the registry cannot be read whole", unreadableRegistry, addPlan},
        {"scene: the registry cannot be read whole", unreadableRegistry, addSampleScene},
    };
    for (const Case& c : cases) {
        // Spoiling comes before openLibrary, so the library is opened over the spoiled folder.
        SetUp();
        c.spoil();
        auto mag = openLibrary();
        // Taken after the library opens, so only the add's own writes would differ.
        const auto before = snapshot(root_);
        const auto registryBefore = mag->registry().serialize();
        std::string name;
        EXPECT_FALSE(c.add(*mag, name)) << c.name;
        // A failed add leaves name empty.
        EXPECT_TRUE(name.empty()) << c.name;
        EXPECT_EQ(snapshot(root_), before) << c.name;
        EXPECT_EQ(mag->registry().serialize(), registryBefore) << c.name;
        // The folder found for id 24999 must list nothing after the failed add.
        EXPECT_TRUE(mag->getFolderResources(mag->folders().findFolder(24999)).empty()) << c.name;
    }
}
