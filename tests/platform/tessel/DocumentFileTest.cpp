// How documents meet the file system: the type probe, missing and corrupt
// files, where a save goes, atomic saves and bare names.

#include "DocumentBuilders.h"
#include "tests/support/TempFolder.h"

#include "platform/tessel/Serialize2DFileDesc.h"
#include "platform/tessel/SerializeMeshDesc.h"
#include "platform/tessel/SerializePicDesc.h"
#include "platform/tessel/SerializeRenderDesc.h"
#include "platform/tessel/SerializeScene.h"
#include "platform/tessel/SerializeSceneDesc.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Tessel;

namespace {

// Pairs the type string that a document reports with a factory that builds that document class on
// a path, so tests can loop over every class.
struct DocKind {
    const char* type;
    std::function<std::unique_ptr<ParseResourceCollection>(const std::string&)> make;
};

const DocKind kKinds[] = {
    {"PicDesc", [](const std::string& p) { return std::make_unique<SerializePicDesc>(p); }},
    {"MeshDesc", [](const std::string& p) { return std::make_unique<SerializeMeshDesc>(p); }},
    {"2DFileDesc", [](const std::string& p) { return std::make_unique<Serialize2DFileDesc>(p); }},
    {"SceneDesc", [](const std::string& p) { return std::make_unique<SerializeSceneDesc>(p); }},
    {"Scene", [](const std::string& p) { return std::make_unique<SerializeScene>(p); }},
    {"RenderDesc", [](const std::string& p) { return std::make_unique<SerializeRenderDesc>(p); }},
};

// Counts every directory entry, whether file, folder or FIFO, so a test can prove nothing extra
// was written. This constructor of directory_iterator throws if the folder is missing.
std::size_t filesIn(const std::string& dir)
{
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

} // namespace

// Each class saves an empty document. A plain ParseResourceCollection then reads the file and must
// report the same type string.
TEST(ParseResourceCollection, NamesTheTypeOfEveryDocument)
{
    TempFolder dir;
    for (const DocKind& kind : kKinds) {
        const std::string path = dir.file(std::string(kind.type) + ".xml");
        ASSERT_TRUE(kind.make(path)->save()) << kind.type;
        ParseResourceCollection probe(path);
        ASSERT_TRUE(probe.parse()) << kind.type;
        std::string type;
        EXPECT_TRUE(probe.getType(type));
        EXPECT_EQ(kind.type, type);
        // The probe parsed successfully, yet its save must still fail.
        EXPECT_FALSE(probe.save()) << "a probe must not overwrite the document it read";
    }
}

TEST(ParseResourceCollection, MissingOrUnreadableFileDoesNotParse)
{
    TempFolder dir;
    ParseResourceCollection missing(dir.file("nothing.xml"));
    EXPECT_FALSE(missing.parse());
    // The type is set beforehand so the test can see that a failed getType clears it rather than
    // leaving it unchanged.
    std::string type = "x";
    EXPECT_FALSE(missing.getType(type));
    EXPECT_EQ("", type);

    // A directory path must not parse as a document.
    ParseResourceCollection folder(dir.path());
    EXPECT_FALSE(folder.parse());
}

// A folder or a FIFO (which must not block) named as a document: every class
// refuses it, and nothing is written beside it.
TEST(Documents, FolderOrFifoFailsForEveryClass)
{
    TempFolder dir;
    std::filesystem::create_directory(dir.file("folder.xml"));
    // A FIFO with no writer blocks a plain open for reading, so a parser that opened it without
    // care would hang the test.
    ASSERT_EQ(0, ::mkfifo(dir.file("fifo.xml").c_str(), 0600));
    for (const char* name : {"folder.xml", "fifo.xml"}) {
        const std::string path = dir.file(name);
        EXPECT_FALSE(ParseResourceCollection(path).parse()) << name;
        for (const DocKind& kind : kKinds)
            EXPECT_FALSE(kind.make(path)->parse()) << name << " as " << kind.type;
        EXPECT_FALSE(SerializeScene(path).parse()) << name;
    }
    // Two entries mean that no temporary or backup file was created next to either path.
    EXPECT_EQ(2u, filesIn(dir.path())) << "only the folder and the FIFO";
}

// For a writer, a missing file is not an error: parse succeeds with an empty document of the
// writer's own type, and the file is not created.
TEST(Documents, MissingFileIsAnEmptyDocumentForEveryWriter)
{
    TempFolder dir;
    for (const DocKind& kind : kKinds) {
        auto doc = kind.make(dir.file("new.xml"));
        EXPECT_TRUE(doc->parse()) << kind.type;
        EXPECT_EQ(kind.type, doc->getType());
    }
    SerializeScene scene(dir.file("new.xml"));
    ASSERT_TRUE(scene.parse());
    std::vector<SceneNodeInfo> nodes;
    // Contrast this with a saved empty scene, whose node list reads back as present and empty.
    EXPECT_FALSE(scene.getSceneNodes(nodes)) << "a new scene has no node list until one is stored";
    EXPECT_EQ(0u, filesIn(dir.path())) << "parse must not create the file";
}

TEST(Documents, CorruptFileFailsForEveryClass)
{
    // Each case breaks a different header rule: an empty file, text that is not XML, a truncated
    // file, a root element other than tessel, a version that is missing, non-numeric or too high,
    // and a missing type.
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty file", ""},
        {"not xml", "this is not a document"},
        {"truncated", "<tessel version=\"1\" type=\"Scene\"><nodes><node name=\"a\""},
        {"foreign root", "<scene version=\"1\" type=\"Scene\"/>"},
        {"no version", "<tessel type=\"Scene\"/>"},
        {"bad version", "<tessel version=\"one\" type=\"Scene\"/>"},
        {"future version", "<tessel version=\"2\" type=\"Scene\"/>"},
        {"no type", "<tessel version=\"1\"/>"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("corrupt.xml");
        writeWholeFile(path, c.content);
        // The generic probe must also fail, not just the typed classes.
        EXPECT_FALSE(ParseResourceCollection(path).parse()) << c.what;
        for (const DocKind& kind : kKinds)
            EXPECT_FALSE(kind.make(path)->parse()) << c.what << " as " << kind.type;
    }
}

// The header is valid and only the body is broken. The cases are a decimal comma, two coordinates
// where three are needed, a missing scale, "yes" as a boolean, a position list of four numbers
// (not a multiple of three) and a negative index.
TEST(Documents, MalformedContentOfTheRightTypeFails)
{
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"comma decimal", "<nodes><node name=\"n\" position=\"1,5 0 0\" orientation=\"1 0 0 0\" scale=\"1\"/></nodes>"},
        {"two coordinates", "<nodes><node name=\"n\" position=\"1 0\" orientation=\"1 0 0 0\" scale=\"1\"/></nodes>"},
        {"no scale", "<nodes><node name=\"n\" position=\"1 0 0\" orientation=\"1 0 0 0\"/></nodes>"},
        {"bad baked flag", "<nodes><node name=\"n\" position=\"1 0 0\" orientation=\"1 0 0 0\" scale=\"1\">"
                           "<entity name=\"e\" mesh=\"m\" baked=\"yes\" bakeId=\"0\"/></node></nodes>"},
        {"position list not of threes",
         "<house planName=\"\" planFile=\"\"><subMesh name=\"a\" flag=\"1\" lightMap=\"\" lightMap2=\"\" texture=\"\" "
         "texture2=\"\" spare=\"\" spare2=\"\" uRepeat=\"1\" vRepeat=\"1\" rotation=\"0\" uOffset=\"0\" vOffset=\"0\">"
         "<positions>1 2 3 4</positions></subMesh></house>"},
        {"negative index",
         "<house planName=\"\" planFile=\"\"><subMesh name=\"a\" flag=\"1\" lightMap=\"\" lightMap2=\"\" texture=\"\" "
         "texture2=\"\" spare=\"\" spare2=\"\" uRepeat=\"1\" vRepeat=\"1\" rotation=\"0\" uOffset=\"0\" vOffset=\"0\">"
         "<indices>0 -1 2</indices></subMesh></house>"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("bad.xml");
        // Every body is wrapped in a valid Scene header, so any failure must come from the body.
        writeWholeFile(path, "<tessel version=\"1\" type=\"Scene\">" + c.body + "</tessel>");
        SerializeScene doc(path);
        EXPECT_FALSE(doc.parse()) << c.what;
        // A failed parse must leave an error message.
        EXPECT_NE("", doc.getLastError()) << c.what;
        std::vector<SceneNodeInfo> nodes;
        // Nothing is partly loaded: after a failure the node list reads as absent.
        EXPECT_FALSE(doc.getSceneNodes(nodes)) << c.what << ": a failed parse leaves the document empty";
    }
}

// A property that has a key but no value attribute must fail for each of the five types other than
// Scene.
TEST(Documents, PropertyWithoutValueFails)
{
    TempFolder dir;
    for (const char* type : {"PicDesc", "MeshDesc", "2DFileDesc", "SceneDesc", "RenderDesc"}) {
        const std::string path = dir.file("props.xml");
        writeWholeFile(path, std::string("<tessel version=\"1\" type=\"") + type
                                 + "\"><properties><property key=\"a\"/></properties></tessel>");
        // Only the class whose type matches the written file is tried, so the failure comes from
        // the property and not from a type mismatch.
        for (const DocKind& kind : kKinds)
            if (kind.type == std::string(type)) {
                EXPECT_FALSE(kind.make(path)->parse()) << type;
            }
    }
}

// A saved PicDesc is refused by classes of other types and accepted by its own class.
TEST(Documents, DocumentOfAnotherTypeFails)
{
    TempFolder dir;
    const std::string path = dir.file("pic.xml");
    SerializePicDesc pic(path);
    pic.setPicInfo("a", "b");
    ASSERT_TRUE(pic.save());
    EXPECT_FALSE(SerializeMeshDesc(path).parse());
    EXPECT_FALSE(SerializeScene(path).parse());
    EXPECT_TRUE(SerializePicDesc(path).parse());
}

// Trace: own.xml gets k=1, then other.xml gets k=1, then save() writes k=2 back to own.xml. So
// saving to another path must not change the document's own path.
TEST(Documents, SaveWithEmptyPathWritesToConstructionPath)
{
    TempFolder dir;
    SerializeRenderDesc doc(dir.file("own.xml"));
    doc.setProperty("k", "1");
    ASSERT_TRUE(doc.save(""));
    ASSERT_TRUE(doc.save(dir.file("other.xml")));
    doc.setProperty("k", "2");
    ASSERT_TRUE(doc.save());

    PropertyMap own, other;
    SerializeRenderDesc a(dir.file("own.xml")), b(dir.file("other.xml"));
    ASSERT_TRUE(a.parse());
    ASSERT_TRUE(b.parse());
    a.getProperties(own);
    b.getProperties(other);
    EXPECT_EQ("2", own["k"]);
    EXPECT_EQ("1", other["k"]);
    EXPECT_EQ(dir.file("own.xml"), doc.getPath());
}

TEST(Documents, FailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    TempFolder dir;
    const std::string path = dir.file("scene.xml");
    SerializeScene doc(path);
    doc.setSceneNode(givenNode(1));
    ASSERT_TRUE(doc.save());
    const std::string before = readWholeFile(path);

    // A file-size limit makes the write of a large document fail (as a full disk would).
    for (int i = 0; i < 200; ++i)
        doc.setSceneNode(givenNode(i));
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going past RLIMIT_FSIZE sends SIGXFSZ, which by default ends the process. Ignoring it makes
    // the oversized write fail with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // The limit lets a write start but not finish the larger document. For example, a 1,000-byte
    // first save allows 1,100 bytes.
    small.rlim_cur = before.size() + 100;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const bool saved = doc.save();
    // The old limit and signal handler are restored before any check runs, so test output and
    // later tests are not cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_NE("", doc.getLastError());
    // The old file must be byte-identical, and only that one file may remain in the folder.
    EXPECT_EQ(before, readWholeFile(path));
    EXPECT_EQ(1u, filesIn(dir.path())) << "the temporary file must be removed";
}

TEST(Documents, SaveIntoMissingFolderFails)
{
    TempFolder dir;
    SerializePicDesc doc(dir.file("no/such/folder/pic.xml"));
    // The missing parent folders are not created; the save fails and reports an error.
    EXPECT_FALSE(doc.save());
    EXPECT_NE("", doc.getLastError());
}

TEST(Documents, BareNameIsFoundInASearchFolder)
{
    TempFolder dir;
    {
        SerializePicDesc doc(dir.file("found_desc.xml"));
        doc.setPicInfo("p.jpg", "p.jpg");
        ASSERT_TRUE(doc.save());
    }
    // The search folders are process-wide, and a folder that does not exist is passed over while
    // looking for a file.
    ParseResourceCollection::setSearchFolders({dir.file("nowhere"), dir.path()});
    ParseResourceCollection probe("found_desc.xml");
    const bool parsed = probe.parse();
    // The path is resolved at construction. A name found nowhere takes the first search folder,
    // and keeps it after the folders are cleared.
    ParseResourceCollection notThere("absent_desc.xml");
    // The folders are reset before any check, so a failed check cannot leave search folders set
    // for other tests.
    ParseResourceCollection::setSearchFolders({});

    EXPECT_TRUE(parsed);
    EXPECT_EQ("PicDesc", probe.getType());
    EXPECT_EQ(dir.file("found_desc.xml"), probe.getPath());
    EXPECT_EQ(dir.file("nowhere/absent_desc.xml"), notThere.getPath()) << "a new document goes to the first folder";
    // With no search folders, a bare name stays exactly as it was given.
    EXPECT_EQ("absent_desc.xml", ParseResourceCollection("absent_desc.xml").getPath());
}
