// Packages carry resources with all their files from one library to another:
// groups in dependency order, pictures stored raw, everything registered once.
#include "LibraryFixture.h"
#include "PackageBuilder.h"

#include "resource_library/INetSubject.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/PictureExtensionSet.h"
#include "resource_library/ProgressShowModel.h"
#include "resource_library/ResourcePackage.h"
#include "resource_library/add/AddJournal.h"
#include "resource_library/add/AddTransaction.h"
#include "platform/win/TempFiles.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testlib;

namespace {

// Adds helpers that read a written package's index back and that build a model package and a
// picture package from a library of their own.
class ResourcePackageTest : public LibraryFixture {
protected:
    // The index text of a written package.
    std::string indexOf(const std::string& package)
    {
        const std::string bytes = readFile(package);
        // The header is 8 magic bytes, then two 32-bit values written by putLength; the one at
        // byte 12 is the index offset, and everything from it to the end of the file is the
        // compressed index.
        const std::uint32_t offset = compression::getLength(reinterpret_cast<const unsigned char*>(bytes.data()) + 12);
        std::vector<unsigned char> text;
        // kMaxIndexLength caps the inflated size; any status other than Ok fails the test, and
        // whatever was decoded is still returned.
        EXPECT_EQ(compression::decompressBuffer(bytes.data() + offset, bytes.size() - offset,
                                                compression::kMaxIndexLength, text),
                  compression::InflateStatus::Ok);
        return std::string(text.begin(), text.end());
    }

    // A package of one model (its mesh, descriptions, a material script with
    // two textures and a thumbnail) written from a library of its own; ""
    // when it could not be written.
    std::string modelPackage(ResourceFileList& entries)
    {
        // Uses the current working folder; callers then call makeWorkingFolder so that the package
        // is read into a different library.
        auto source = openLibrary();
        EXPECT_TRUE(source->registry().registerLocal(addModel("m.mesh", 3, {{"mat", {"t.jpg", "u.jpg"}}}), "m.mesh"));
        const std::string pkg = root_ + "/m.nvsx";
        // entries is filled for the caller, whose tests use its size as the number of progress
        // steps a read announces.
        entries = collectResourceFiles(*source, visitedResourceSet(), {"m.mesh"});
        const bool written = writeResourcePackage(entries, PictureExtensionSet::getInstance(), pkg, nullptr);
        EXPECT_TRUE(written) << lastPackageError();
        return written ? pkg : std::string();
    }
    // The library's log of the next package read (of a package that is not
    // there): what it cleared of earlier writes.
    std::string logOfANextRead(ResourceMag& library)
    {
        // The log listens only while this function runs, so it holds just this read's lines; the
        // package path does not exist, so the read fails, and the tests expect it to clear what
        // earlier writes left behind before failing.
        const LibraryLog log;
        ResourceFileList read;
        EXPECT_FALSE(
            readResourcePackage(library, root_ + "/none.nvsx", nullptr, PictureExtensionSet::getInstance(), read));
        return log.text();
    }
    // A package of one picture, "p.jpg", made the same way.
    std::string picturePackage()
    {
        auto source = openLibrary();
        EXPECT_TRUE(source->registry().registerLocal(addPicture("p.jpg", 4), "p.jpg"));
        const std::string pkg = root_ + "/p.nvsx";
        const ResourceFileList entries = collectResourceFiles(*source, visitedResourceSet(), {"p.jpg"});
        const bool written = writeResourcePackage(entries, PictureExtensionSet::getInstance(), pkg, nullptr);
        EXPECT_TRUE(written) << lastPackageError();
        return written ? pkg : std::string();
    }
};

// Counts update calls; as a library's change listener it shows how many notifications a
// registration sent, one per group in these tests.
class CountingListener : public INetSubject {
public:
    void update() override { ++calls; }
    int calls = 0;
};

}  // namespace

TEST_F(ResourcePackageTest, MarkersOnlyPackageHasEmptyBodyAndIsRefusedOnRead)
{
    const std::string pkg = root_ + "/markers.nvsx";
    // Two group markers (-1) and no files: the package has no bodies at all.
    ASSERT_TRUE(writeResourcePackage({{"a", -1}, {"b", -1}}, PictureExtensionSet::getInstance(), pkg, nullptr));
    const std::string bytes = readFile(pkg);
    EXPECT_EQ(bytes.substr(0, 8), std::string("nvsx\0\0\0\0", 8));
    // Bodies begin right after the 16-byte header, so with no bodies the index offset is 16 as
    // well.
    EXPECT_EQ(bytes.substr(8, 8), le32(16) + le32(16));
    // The index holds the count, then for each entry its name on one line and "folderId length" on
    // the next; markers have length 0.
    EXPECT_EQ(indexOf(pkg), "2\r\na\r\n-1 0\r\nb\r\n-1 0\r\n");
    auto mag = openLibrary();
    ResourceFileList entries;
    EXPECT_FALSE(readResourcePackage(*mag, pkg, nullptr, PictureExtensionSet::getInstance(), entries))
        << "a marker needs its resource's name and description";
}

TEST_F(ResourcePackageTest, SceneGroupComesAfterTheModelsItUses)
{
    auto mag = openLibrary();
    ASSERT_TRUE(mag->registry().registerLocal(addModel("a.mesh", 3, {{"ma", {"ta.jpg"}}}), "a.mesh"));
    ASSERT_TRUE(mag->registry().registerLocal(addModel("b.mesh", 3, {{"mb", {}}}), "b.mesh"));
    // The scene names a.mesh twice.
    ASSERT_TRUE(mag->registry().registerLocal(addScene("s.scene", {"a.mesh", "b.mesh", "a.mesh"}), "s.scene"));
    // a.mesh is requested after s.scene, yet it appears once: the models a scene uses become their
    // own groups ahead of it, and the visited set keeps a later request from repeating one.
    const ResourceFileList list = collectResourceFiles(*mag, visitedResourceSet(), {"s.scene", "a.mesh"});
    const ResourceFileList expected = {
        {"a.mesh", -1}, {"a.mesh", Mesh}, {"a.mesh.desc.xml", Desc}, {"a.mesh.render.xml", Desc},
        {"ma.material", Script}, {"ta.jpg", Texture}, {"a.mesh.png", SmallPic},
        {"b.mesh", -1}, {"b.mesh", Mesh}, {"b.mesh.desc.xml", Desc}, {"b.mesh.render.xml", Desc},
        {"mb.material", Script}, {"b.mesh.png", SmallPic},
        {"s.scene", -1}, {"s.scene", Folder::Scene}, {"s.scene.desc.xml", Desc}, {"s.scene.jpg", SmallPic},
    };
    EXPECT_EQ(list, expected);
}

TEST_F(ResourcePackageTest, ScenePackageRefersToItsModelsAndRegistersOnlyTheScene)
{
    auto source = openLibrary();
    ASSERT_TRUE(source->registry().registerLocal(addModel("a.mesh", 3, {{"ma", {"ta.jpg"}}}), "a.mesh"));
    ASSERT_TRUE(source->registry().registerLocal(addModel("b.mesh", 3, {{"mb", {}}}), "b.mesh"));
    ASSERT_TRUE(source->registry().registerLocal(addScene("s.scene", {"a.mesh", "b.mesh", "a.mesh"}), "s.scene"));
    // collectSceneFiles lists the scene group and then each used model once as a reference (-2)
    // instead of its files, even though a.mesh is named twice.
    const ResourceFileList list = collectSceneFiles(*source, visitedResourceSet(), "s.scene");
    const ResourceFileList expected = {{"s.scene", -1}, {"s.scene", Folder::Scene}, {"s.scene.desc.xml", Desc},
                                       {"s.scene.jpg", SmallPic}, {"a.mesh", -2}, {"b.mesh", -2}};
    ASSERT_EQ(list, expected);
    const std::string pkg = root_ + "/s.nvsx";
    ASSERT_TRUE(writeResourcePackage(list, PictureExtensionSet::getInstance(), pkg, nullptr)) << lastPackageError();
    // References are written with length 0 and carry no body.
    EXPECT_NE(indexOf(pkg).find("\r\na.mesh\r\n-2 0\r\nb.mesh\r\n-2 0\r\n"), std::string::npos) << indexOf(pkg);
    std::vector<PackageIndex::Entry> index;
    // The index read back keeps every entry, markers and references included: six here.
    ASSERT_TRUE(readResourcePackageIndex(pkg, index)) << lastPackageError();
    EXPECT_EQ(index.size(), expected.size());

    // Into a library without the models: the scene is registered, the
    // references are passed over (the models travel on their own).
    makeWorkingFolder("<0(3 Models)><0(2 Scenes)>");
    auto target = openLibrary();
    CountingListener listener;
    target->setChangeListener(&listener);
    ResourceFileList read;
    ASSERT_TRUE(readResourcePackage(*target, pkg, nullptr, PictureExtensionSet::getInstance(), read))
        << lastPackageError();
    EXPECT_EQ(read, expected);
    ASSERT_TRUE(registerPackageResources(*target, read));
    // Only the scene group registers, so the listener hears once.
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(target->registry().getResourceProperty("s.scene"));
    // The references neither register nor import a.mesh, and none of its files is created.
    EXPECT_FALSE(target->registry().hasResource("a.mesh"));
    EXPECT_FALSE(target->registry().importedNames().count("a.mesh"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/meshes/a.mesh"));
    // The scene's thumbnail body travelled through the package with its content intact.
    EXPECT_EQ(readFile("thumbs/s.scene.jpg"), "scene thumb");

    // A reference outside a group's files is not written.
    EXPECT_FALSE(writeResourcePackage({{"a.mesh", -2}, {"s.scene", -1}, {"s.scene", Folder::Scene},
                                       {"s.scene.desc.xml", Desc}},
                                      PictureExtensionSet::getInstance(), pkg + "2", nullptr));
    EXPECT_FALSE(std::filesystem::exists(pkg + "2"));
}

TEST_F(ResourcePackageTest, LowerCasePictureIsStoredRawUpperCaseCompressed)
{
    writeFile("textures/raw.png", "PNGDATA-raw");
    writeFile("textures/loud.PNG", "PNGDATA-loud");
    const std::string pkg = root_ + "/pics.nvsx";
    // Both bodies are textures; only the lowercase extension matches the picture set, so only
    // raw.png is stored raw.
    ASSERT_TRUE(writeResourcePackage({{"raw.png", Texture}, {"loud.PNG", Texture}}, PictureExtensionSet::getInstance(),
                                     pkg, nullptr));
    const std::string bytes = readFile(pkg);
    // The raw body sits right after the 16-byte header: 11 bytes at offset 16.
    EXPECT_EQ(bytes.substr(16, 11), "PNGDATA-raw");
    // The next body starts at 16 + 11 = 27 with a 4-byte length of 12, the size of "PNGDATA-loud",
    // and its zlib stream begins at 31.
    EXPECT_EQ(bytes.substr(27, 4), le32(12)) << "the original length prefixes the zlib stream";
    EXPECT_EQ(static_cast<unsigned char>(bytes[31]), 0x78);
    // The index records raw.png under folder 10 (Texture) with its stored length of 11.
    EXPECT_EQ(indexOf(pkg).substr(0, 20), "2\r\nraw.png\r\n10 11\r\nl");
}

TEST_F(ResourcePackageTest, StoredAndPackedBodiesInAnyOrderComeOutWhole)
{
    // Stored bodies are copied file to file, packed ones inflated through a
    // buffer: after each, the read must stand exactly at the next body.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // A position-dependent pattern, so a body read from the wrong offset or with a chunk dropped
    // cannot match; the size of 3 MiB + 17 does not fall on a power-of-two boundary.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 131 + (i >> 12));
    const std::string meshBytes = big.substr(5, 70000);
    PackageBytes p;
    // Picture, thumbnail and texture bodies are stored raw, descriptions and the mesh compressed;
    // b.jpg's stored body is empty, so a zero-length body sits between two others.
    p.entries = {
        {"a.jpg", -1, ""},     {"a.jpg", Pic, big},        {"a.desc", Desc, compressed("<a/>")},
        {"b.jpg", -1, ""},     {"b.jpg", Pic, ""},         {"b.desc", Desc, compressed("<b/>")},
        {"b.png", SmallPic, "thumb of b"},
        {"c.mesh", -1, ""},    {"c.mesh", Mesh, compressed(meshBytes)}, {"c.jpg", Texture, "texture c"},
        {"c.desc", Desc, compressed("<c/>")},
    };
    const std::string pkg = root_ + "/mixed.nvsx";
    // Built by hand with PackageBytes, so the bodies are exactly as listed and do not depend on
    // the writer.
    writeFile(pkg, p.bytes());
    auto mag = openLibrary();
    ResourceFileList read;
    ASSERT_TRUE(readResourcePackage(*mag, pkg, nullptr, PictureExtensionSet::getInstance(), read))
        << lastPackageError();
    const std::pair<const char*, std::string> files[] = {
        {"pics/a.jpg", big},         {"desc/a.desc", "<a/>"},       {"pics/b.jpg", ""},
        {"desc/b.desc", "<b/>"},     {"thumbs/b.png", "thumb of b"}, {"meshes/c.mesh", meshBytes},
        {"textures/c.jpg", "texture c"}, {"desc/c.desc", "<c/>"},
    };
    for (const auto& f : files)
        EXPECT_TRUE(readFile(f.first) == f.second) << f.first << " differs";
    // read lists every index entry, markers included.
    EXPECT_EQ(read.size(), p.entries.size());
}

TEST_F(ResourcePackageTest, ThreeGroupsRegisterOnceAndAgainChangeNothing)
{
    auto source = openLibrary();
    ASSERT_TRUE(source->registry().registerLocal(addModel("m.mesh", 3, {{"mat", {"t.jpg"}}}), "m.mesh"));
    ASSERT_TRUE(source->registry().registerLocal(addPicture("w.jpg", 12), "w.jpg"));
    ASSERT_TRUE(source->registry().registerLocal(addPicture("f.jpg", 4), "f.jpg"));
    const std::string pkg = root_ + "/three.nvsx";
    ProgressShowModel progress;
    progress.reset();
    const auto entries = collectResourceFiles(*source, visitedResourceSet(), {"m.mesh", "w.jpg", "f.jpg"});
    // The test expects done to reach total, which holds only if the write steps once for each
    // entry and once more.
    progress.setTotal(static_cast<int>(entries.size()) + 1);
    ASSERT_TRUE(writeResourcePackage(entries, PictureExtensionSet::getInstance(), pkg, &progress));
    EXPECT_EQ(progress.done(), progress.total());
    // The write also hides the progress when it finishes.
    EXPECT_TRUE(progress.hidden());

    // The target's relation has categories 3, 4 and 12, the object types of the three resources.
    makeWorkingFolder("<0(3 Models)><0(4 Floors)><0(12 Walls)>");
    auto target = openLibrary();
    CountingListener listener;
    target->setChangeListener(&listener);
    ResourceFileList read;
    ASSERT_TRUE(readResourcePackage(*target, pkg, nullptr, PictureExtensionSet::getInstance(), read))
        << lastPackageError();
    EXPECT_EQ(read, entries);
    EXPECT_EQ(readFile("textures/t.jpg"), "texture t.jpg");
    ASSERT_TRUE(registerPackageResources(*target, read));
    // One notification for each of the three groups.
    EXPECT_EQ(listener.calls, 3);
    int category = 0, sub = 0;
    for (auto [name, folder] : std::vector<std::pair<std::string, int>>{{"m.mesh", 3}, {"w.jpg", 12}, {"f.jpg", 4}}) {
        // Each resource is filed under the category equal to its object type.
        ASSERT_TRUE(target->findResourceFolder(name, category, sub)) << name;
        EXPECT_EQ(category, folder) << name;
        ASSERT_TRUE(target->registry().getResourceProperty(name)) << name;
    }
    // The model's material script is recorded among the imported names.
    EXPECT_TRUE(target->registry().importedNames().count("mat.material"));
    // Each resource becomes a sub-entry "<1(type name)>" under its own category, and the
    // categories keep their order.
    EXPECT_EQ(readFile("lib/relation.txt"),
              "<0(3 Models)<1(3 m.mesh)>><0(4 Floors)<1(4 f.jpg)>><0(12 Walls)<1(12 w.jpg)>>");

    // Opening it again: nothing registered, the library's own copies kept.
    writeFile("textures/t.jpg", "edited in this library");
    const auto before = snapshot(root_);
    // A second library over the same folder: the listener count stays at 3 and the folder matches
    // the snapshot, so resources already registered are neither registered again nor have their
    // files rewritten.
    auto again = openLibrary();
    again->setChangeListener(&listener);
    ASSERT_TRUE(readResourcePackage(*again, pkg, nullptr, PictureExtensionSet::getInstance(), read));
    ASSERT_TRUE(registerPackageResources(*again, read));
    EXPECT_EQ(listener.calls, 3);
    EXPECT_EQ(snapshot(root_), before);
}

TEST_F(ResourcePackageTest, ReadsLfAndCrLfIndexesAlike)
{
    for (const std::string& lineEnd : {std::string("\r\n"), std::string("\n")}) {
        // A fresh folder each round, so the LF read does not meet the files the CRLF read left.
        makeWorkingFolder("<0(4 Pictures)>");
        PackageBytes p;
        p.lineEnd = lineEnd;
        p.entries = {{"x.jpg", -1, ""}, {"x.jpg", Pic, "pixels"}, {"x.desc", Desc, compressed("<doc/>")}};
        writeFile("in.nvsx", p.bytes());
        auto mag = openLibrary();
        ResourceFileList read;
        ASSERT_TRUE(readResourcePackage(*mag, "in.nvsx", nullptr, PictureExtensionSet::getInstance(), read))
            << lastPackageError();
        EXPECT_EQ(read, (ResourceFileList{{"x.jpg", -1}, {"x.jpg", Pic}, {"x.desc", Desc}}));
        EXPECT_EQ(readFile("pics/x.jpg"), "pixels");
        EXPECT_EQ(readFile("desc/x.desc"), "<doc/>");
    }
}

TEST_F(ResourcePackageTest, WriterFailsWithoutLeavingAPackage)
{
    const std::string pkg = root_ + "/bad.nvsx";
    // An existing file at the package path must survive a failed write unchanged.
    writeFile(pkg, "previous package");
    ProgressShowModel progress;
    progress.reset();
    // meshes/gone.mesh does not exist, so the write fails, and the progress must still end hidden.
    EXPECT_FALSE(writeResourcePackage({{"gone.mesh", Mesh}}, PictureExtensionSet::getInstance(), pkg, &progress));
    EXPECT_TRUE(progress.hidden());
    EXPECT_EQ(readFile(pkg), "previous package");
    writeFile("meshes/ok.mesh", "x");
    // Each is refused even though meshes/ok.mesh exists: a name that climbs out with "..", folder
    // id 0, and the registry's own file under Desc; none may leave a ".part" file behind.
    for (const ResourceFileEntry& bad : {ResourceFileEntry{"../ok.mesh", Mesh}, ResourceFileEntry{"ok.mesh", 0},
                                         ResourceFileEntry{"resourceMag.txt", Desc}})
        EXPECT_FALSE(writeResourcePackage({bad}, PictureExtensionSet::getInstance(), pkg, nullptr)) << bad.name;
    EXPECT_EQ(snapshot(root_).count(pkg + ".part"), 0u);
    // An empty list still fails when the target's directory does not exist.
    EXPECT_FALSE(writeResourcePackage({}, PictureExtensionSet::getInstance(), root_ + "/no/such/dir.nvsx", nullptr));
}

TEST_F(ResourcePackageTest, ReadsIntoLibraryFoldersOnAnotherFileSystem)
{
    auto source = openLibrary();
    ASSERT_TRUE(source->registry().registerLocal(addModel("m.mesh", 3, {{"mat", {"t.jpg"}}}), "m.mesh"));
    const std::string pkg = root_ + "/m.nvsx";
    const auto entries = collectResourceFiles(*source, visitedResourceSet(), {"m.mesh"});
    ASSERT_TRUE(writeResourcePackage(entries, PictureExtensionSet::getInstance(), pkg, nullptr));

    // The textures folder of the new library lies on a memory file system.
    makeWorkingFolder("<0(3 Models)>");
    char shmTemplate[] = "/dev/shm/nestiva-lib-XXXXXX";
    // The test is skipped where /dev/shm is missing or no folder can be made in it.
    if (!std::filesystem::is_directory("/dev/shm") || !::mkdtemp(shmTemplate))
        GTEST_SKIP() << "no memory file system";
    const std::string shm = shmTemplate;
    workFolders_.push_back(shm);
    struct stat a {}, b {};
    // The test needs the two folders on different devices (different st_dev); otherwise it is
    // skipped.
    if (::stat(shm.c_str(), &a) != 0 || ::stat(root_.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "the working folder lies on the memory file system too";
    std::filesystem::remove(root_ + "/textures");
    // The new library's textures folder becomes a symlink into the other file system, so its
    // textures land on a different device from the rest of the library.
    std::filesystem::create_directory_symlink(shm, root_ + "/textures");

    auto target = openLibrary();
    ResourceFileList read;
    ASSERT_TRUE(readResourcePackage(*target, pkg, nullptr, PictureExtensionSet::getInstance(), read))
        << lastPackageError();
    EXPECT_EQ(readFile(shm + "/t.jpg"), "texture t.jpg");
    // Nothing but the texture is left on the other file system.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shm), std::filesystem::directory_iterator()), 1);
}

namespace {

// Ends the process the moment the read announces entry `at`: the bodies
// before it are staged, none is in place yet.
class KillAtStep : public IProgressRateBase {
public:
    explicit KillAtStep(int at) : at_(at) {}
    void reset() override {}
    void setTotal(int) override {}
    void step() override
    {
        // On the at_-th step the process ends at once with code 3; _exit skips destructors and
        // cleanup, much as a kill would.
        if (++done_ == at_)
            ::_exit(3);
    }
    void hide() override {}

private:
    int at_;
    int done_ = 0;
};

}  // namespace

// A package read killed while its bodies wait beside their targets, then the
// next add into the library: the staged bodies go, named in the log; the
// library's own files stay.
TEST_F(ResourcePackageTest, WhatAKilledReadStagedGoesWithTheNextAdd)
{
    ResourceFileList entries;
    // The entry count of the model package is the step at which KillAtStep ends the read.
    const std::string pkg = modelPackage(entries);
    ASSERT_FALSE(pkg.empty());

    makeWorkingFolder("<0(3 Models)>");
    // The library's own file, which the cleanup must leave untouched.
    writeFile("textures/own.jpg", "the library's own");
    const auto before = snapshot(root_);
    // Runs in a child so that _exit ends only the child; exit code 5 would mean the read returned
    // without being killed.
    const auto killed = exitCodesOf(1, [&](int) {
        auto target = openLibrary();
        KillAtStep progress(static_cast<int>(entries.size()));
        ResourceFileList read;
        readResourcePackage(*target, pkg, &progress, PictureExtensionSet::getInstance(), read);
        return 5;
    });
    ASSERT_EQ(killed, std::vector<int>{3});
    const auto debris = snapshot(root_);
    // More than two new files: staged bodies were left behind.
    ASSERT_GT(debris.size(), before.size() + 2);
    for (const auto& [path, content] : debris)
        EXPECT_TRUE(before.count(path) || path.find(win::kTempPrefix) != std::string::npos) << path;

    auto next = openLibrary();
    std::vector<std::string> log;
    // Clears what ended writers left, with "desc/" as the records' folder, collecting each log
    // line.
    LibraryWrite::clearDebris(*next, "desc/", [&log](const std::string& line) { log.push_back(line); });
    EXPECT_EQ(snapshot(root_), before);
    // One log line for each staged file removed.
    EXPECT_EQ(log.size(), debris.size() - before.size());
    for (const std::string& line : log)
        EXPECT_NE(line.find("a temporary file whose writer has ended"), std::string::npos) << line;
}

namespace {

bool isBackup(const std::string& path)
{
    // Backups of files the read replaced carry ".nvsx-old-" in their names.
    return path.find(".nvsx-old-") != std::string::npos;
}

}  // namespace

// A package read killed at each step after its files reached the library
// (after the first move, after all, after their registration), then the
// next package read: every file the killed read moved in and never
// registered goes, each named in the log; a file it replaced keeps its
// backup under the backup's own name; registered files stay.
TEST_F(ResourcePackageTest, TheNextReadRemovesWhatAKilledReadNeverRegistered)
{
    ResourceFileList entries;
    const std::string pkg = modelPackage(entries);
    ASSERT_FALSE(pkg.empty());

    // The three kill points, named as the step hook receives them.
    for (const std::string step : {"moved a file", "moved", "registered"}) {
        makeWorkingFolder("<0(3 Models)>");
        writeFile("textures/own.jpg", "the library's own");
        // u.jpg is one of the model's textures, so the read replaces it and keeps a backup of this
        // content.
        writeFile("textures/u.jpg", "replaced by the package");
        const auto before = snapshot(root_);
        const auto killed = exitCodesOf(1, [&](int) {
            // The hook is set in the child only and ends it with 3 when the named step is
            // reported.
            LibraryWrite::setStepHook([&step](const char* done) {
                if (step == done)
                    ::_exit(3);
            });
            auto target = openLibrary();
            ResourceFileList read;
            if (readResourcePackage(*target, pkg, nullptr, PictureExtensionSet::getInstance(), read))
                registerPackageResources(*target, read);
            return 5;
        });
        ASSERT_EQ(killed, std::vector<int>{3}) << step;
        const auto debris = snapshot(root_);

        auto next = openLibrary();
        // The next read's log must report the cut-short add it cleaned up.
        const std::string lines = logOfANextRead(*next);
        const auto after = snapshot(root_);
        EXPECT_NE(lines.find("an earlier add was cut short"), std::string::npos) << step << "\n" << lines;
        for (const auto& [path, content] : after) {
            // Neither temporary files nor add journals survive the cleanup.
            EXPECT_EQ(path.find(win::kTempPrefix), std::string::npos) << step << " " << path;
            EXPECT_EQ(path.find(AddJournal::kJournalPrefix), std::string::npos) << step << " " << path;
        }
        int backups = 0;
        for (const auto& [path, content] : debris) {
            if (!isBackup(path))
                continue;
            ++backups;
            // A backup in the debris is kept, under its own name and with the replaced content.
            EXPECT_EQ(after.count(path) ? after.at(path) : "", "replaced by the package") << step;
        }
        // Only a kill right after all the moves leaves a backup; the other two kill points leave
        // none.
        EXPECT_EQ(backups, step == "moved" ? 1 : 0) << step;

        if (step != "registered") {
            // Only the library's own files, the replaced one's backup and the
            // file that replaced it (the library had a file of that name) stay.
            for (const auto& [path, content] : after)
                EXPECT_TRUE(before.count(path) || isBackup(path)) << step << " " << path;
            int removed = 0;
            for (const auto& [path, content] : debris) {
                if (after.count(path) || path.find(win::kTempPrefix) != std::string::npos ||
                    path.find(AddJournal::kJournalPrefix) != std::string::npos)
                    continue;
                // Each removed file is named in the log by its path relative to the working
                // folder.
                const std::string named = "removed " + std::filesystem::relative(path, root_).string() + ", never registered";
                EXPECT_NE(lines.find(named), std::string::npos) << step << " " << path << "\n" << lines;
                ++removed;
            }
            // At least one removed file after the first move and at least six after all of them.
            EXPECT_GE(removed, step == "moved a file" ? 1 : 6) << step << "\n" << lines;
            EXPECT_EQ(after.at(root_ + "/textures/own.jpg"), "the library's own");
            EXPECT_EQ(next->registry().hasResource("m.mesh"), false);
            continue;
        }
        // Registered: every file the read moved in stays.
        for (const auto& [path, content] : debris) {
            if (path.find(win::kTempPrefix) != std::string::npos || path.find(AddJournal::kJournalPrefix) != std::string::npos)
                continue;
            EXPECT_TRUE(after.count(path)) << step << " " << path << "\n" << lines;
        }
        // After registration the model is both filed and known to the next library.
        EXPECT_TRUE(next->isFiledAndKnown("m.mesh"));
    }
}

// A registration that fails (the registry cannot be saved), then a program
// that ends normally, with or without a second package read and registered
// after it: the next read removes the files the failed registration left
// unregistered, and keeps what a later save registered after all.
TEST_F(ResourcePackageTest, AFailedRegistrationsFilesGoWithTheNextReadAfterANormalEnd)
{
    ResourceFileList entries;
    const std::string model = modelPackage(entries);
    const std::string picture = picturePackage();
    ASSERT_FALSE(model.empty());
    ASSERT_FALSE(picture.empty());

    for (const bool secondRead : {false, true}) {
        makeWorkingFolder("<0(3 Models)><0(4 Pictures)>");
        // A throwaway library supplies the registry's path; its text is saved so it can be put
        // back.
        const std::string registry = openLibrary()->registry().registryPath();
        const std::string registryText = readFile(registry);
        auto blockRegistry = [&] {
            // A directory in place of the registry file makes every registry save fail.
            std::filesystem::remove(registry);
            std::filesystem::create_directory(registry);
        };
        auto freeRegistry = [&] {
            std::filesystem::remove(registry);
            writeFile(std::filesystem::relative(registry, root_).string(), registryText);
        };
        const auto before = snapshot(root_);
        const auto ended = exitCodesOf(1, [&](int) {
            // Returns 10, 11 or 12 for the step that went wrong, and 0 when every step went as
            // planned.
            const int code = [&] {
                auto target = openLibrary();
                ResourceFileList read;
                if (!readResourcePackage(*target, model, nullptr, PictureExtensionSet::getInstance(), read))
                    return 10;
                blockRegistry();
                // With the registry blocked, registration must fail; success returns 11.
                if (registerPackageResources(*target, read))
                    return 11;
                if (secondRead) {
                    // The registry is restored before the picture is read, so the picture's save
                    // also writes the model the failed registration left out.
                    freeRegistry();
                    ResourceFileList second;
                    if (!readResourcePackage(*target, picture, nullptr, PictureExtensionSet::getInstance(), second) ||
                        !registerPackageResources(*target, second))
                        return 12;
                }
                return 0;
            }();
            if (code == 0)
                std::exit(0); // a normal end: the program's static objects go
            return code;
        });
        ASSERT_EQ(ended, std::vector<int>{0}) << secondRead;
        // Without a second read the registry is still a directory; the parent restores it before
        // the next library opens.
        if (!secondRead)
            freeRegistry();
        const auto debris = snapshot(root_);

        auto next = openLibrary();
        const std::string lines = logOfANextRead(*next);
        const auto after = snapshot(root_);
        for (const auto& [path, content] : after)
            EXPECT_EQ(path.find(AddJournal::kJournalPrefix), std::string::npos) << secondRead << " " << path;
        if (!secondRead) {
            // Only the library's own files stay, each removed one named.
            EXPECT_NE(lines.find("an earlier add was cut short"), std::string::npos) << lines;
            int removed = 0;
            for (const auto& [path, content] : debris) {
                if (before.count(path) || path.find(AddJournal::kJournalPrefix) != std::string::npos)
                    continue;
                EXPECT_FALSE(after.count(path)) << path << "\n" << lines;
                ++removed;
            }
            // At least six of the model's files went with the cleanup.
            EXPECT_GE(removed, 6) << lines;
            EXPECT_FALSE(next->registry().hasResource("m.mesh"));
            continue;
        }
        // The picture's save registered the model as well: every file stays.
        for (const auto& [path, content] : debris) {
            if (path.find(AddJournal::kJournalPrefix) != std::string::npos)
                continue;
            EXPECT_TRUE(after.count(path)) << path << "\n" << lines;
        }
        EXPECT_TRUE(next->isFiledAndKnown("m.mesh"));
        EXPECT_TRUE(next->isFiledAndKnown("p.jpg"));
    }
}

namespace {

// The record a writer that has ended left in `folder`.
std::string endedWritersRecord(const std::string& folder)
{
    // Snapshot before the child runs, so the one new file found afterward is the record.
    const auto before = snapshot(folder);
    const auto opened = exitCodesOf(1, [&](int) {
        AddJournal record;
        std::string error;
        ::_exit(record.open(folder, error) ? 0 : 1);  // no destructor: the record stays
        // Never reached, since _exit does not return; it only gives the lambda its int result.
        return 1;
    });
    // An empty path when the child failed to open the record.
    if (opened != std::vector<int>{0})
        return std::string();
    for (const auto& [path, content] : snapshot(folder))
        if (!before.count(path))
            return path;
    return std::string();
}

}  // namespace

// What a record says is data, not orders: only a plain file of a library
// folder that no registry names goes; names that climb out, folders, lines
// cut short and a FIFO in place of a record leave everything as it is.
TEST_F(ResourcePackageTest, ARecordRemovesOnlyUnregisteredFilesOfTheLibraryFolders)
{
    makeWorkingFolder("<0(3 Models)>");
    auto mag = openLibrary();
    // kept.jpg is registered as an imported name, so its record line is logged as kept rather than
    // removed.
    ASSERT_TRUE(mag->registry().addImportedName("kept.jpg", false));
    for (const char* file : {"textures/gone.jpg", "textures/kept.jpg", "outside.txt", "textures/cut.jpg"})
        writeFile(file, file);
    // A directory named in the record, which must stay.
    ASSERT_EQ(::mkdir("textures/sub", 0700), 0);
    const std::string record = endedWritersRecord("desc");
    ASSERT_FALSE(record.empty());
    // A header line, then tab-separated "file", folder, name lines: gone.jpg is removed; "./" is
    // not a library folder, "../outside.txt" and ".." climb out, and sub is a folder, so each is
    // left; the last line has no newline, so it is cut short and cut.jpg stays.
    writeFile(record, "nestiva library add 1\n"
                      "file\ttextures/\tgone.jpg\n"
                      "file\ttextures/\tkept.jpg\n"
                      "file\t./\toutside.txt\n"
                      "file\ttextures/\t../outside.txt\n"
                      "file\ttextures/\t..\n"
                      "file\ttextures/\tsub\n"
                      "file\ttextures/\tcut.jpg");
    // A second record is replaced by a FIFO of the same name; the cleanup must get past it without
    // blocking and remove it.
    const std::string fifo = endedWritersRecord("desc");
    ASSERT_FALSE(fifo.empty());
    ASSERT_EQ(std::remove(fifo.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    std::vector<std::string> log;
    LibraryWrite::clearDebris(*mag, "desc/", [&log](const std::string& line) { log.push_back(line); });
    EXPECT_FALSE(std::filesystem::exists("textures/gone.jpg"));
    for (const char* stays : {"textures/kept.jpg", "outside.txt", "textures/sub", "textures/cut.jpg"})
        EXPECT_TRUE(std::filesystem::exists(stays)) << stays;
    EXPECT_FALSE(std::filesystem::exists(record));
    // symlink_status tests the FIFO's own entry, so the check passes only once it is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(fifo)));
    std::string lines;
    for (const std::string& line : log)
        lines += line + "\n";
    EXPECT_NE(lines.find("removed textures/gone.jpg, never registered"), std::string::npos) << lines;
    EXPECT_NE(lines.find("kept textures/kept.jpg, registered"), std::string::npos) << lines;
    // No log line mentions outside.txt, in either its "./" or its "../" form.
    EXPECT_EQ(lines.find("outside"), std::string::npos) << lines;
}
