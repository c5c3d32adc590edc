// Picture import: the copy into the library and the picture description.
#include "import/RedaPic.h"
#include "platform/tessel/SerializePicDesc.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using Reda::NamePair;
using Reda::RedaPic;

namespace {

// A small picture that decodes.
std::string picture()
{
    // Drives RedaPic on a real, decodable picture read fresh from the test data folder on each
    // call. getNamePairs lists the picture, the test fills in its new folder and name, import
    // copies it, and save writes the picture description with any added property. ImportOutcomes
    // covers several failing inputs: a missing source, a folder, an empty file, text, half a
    // picture, and a target folder that is a file. Each must fail without creating the pic folder,
    // and a source picture must keep its content.
    return readWholeFile(std::string(NESTIVA_TEST_DATA) + "/import/seat.png");
}

} // namespace

TEST(RedaPic, ImportsThePictureAndDescribesIt)
{
    TempFolder root;
    writeWholeFile(root.file("floor.jpg"), picture());
    RedaPic pic("floor.jpg", root.path(), root.file("U_desc.xml"));
    // One pair is already present. getNamePairs appends, so the picture is the second entry, and
    // the first is erased before import.
    std::vector<NamePair> pairs(1); // appended to, not emptied
    ASSERT_TRUE(pic.getNamePairs(pairs));
    ASSERT_EQ(2u, pairs.size());
    EXPECT_EQ("Picture", pairs[1].type);
    EXPECT_EQ("File", pairs[1].kind);
    EXPECT_EQ(root.path(), pairs[1].path);
    pairs.erase(pairs.begin());
    // The pic folder does not exist yet, and import creates it.
    pairs[0].newPath = root.file("pic");
    pairs[0].newName = "U.jpg";
    ASSERT_TRUE(pic.import(pairs)) << pic.getLastError();
    pic.addProperty("caption", "pic");
    ASSERT_TRUE(pic.save());

    EXPECT_EQ(picture(), readWholeFile(root.file("pic/U.jpg")));
    EXPECT_EQ(picture(), readWholeFile(root.file("floor.jpg")));
    Tessel::SerializePicDesc desc(root.file("U_desc.xml"));
    ASSERT_TRUE(desc.parse());
    std::string name, file;
    ASSERT_TRUE(desc.getPicInfo(name, file));
    EXPECT_EQ("U.jpg", name);
    EXPECT_EQ("U.jpg", file);
    Tessel::PropertyMap props;
    ASSERT_TRUE(desc.getPicProperties(props));
    EXPECT_EQ("pic", props["caption"]);
}

TEST(RedaPic, ImportOutcomes)
{
    struct Case {
        const char* name;
        const char* newFolder; // under the temporary root
        const char* newName;
        bool pictureExists;
        bool expected;
        // What the source is instead of a picture: "" (a picture), "folder",
        // or the file's content.
        const char* instead = "";
    };
    // In the self-import case, the target folder is the root and the name is the source's, which
    // succeeds and leaves the picture intact.
    const std::vector<Case> cases = {
        {"missing picture", "pic", "U.jpg", false, false},
        {"picture onto itself", "", "floor.jpg", true, true},
        {"target folder is a file", "blocker", "U.jpg", true, false},
        {"a folder", "pic", "U.jpg", false, false, "folder"},
        {"an empty file", "pic", "U.jpg", false, false, "="},
        {"text", "pic", "U.jpg", false, false, "=picture"},
        {"half a picture", "pic", "U.jpg", false, false, "=HALF"},
    };
    for (const Case& c : cases) {
        TempFolder root;
        // Written in every case. Only the case that targets blocker uses it, as a file standing
        // where a folder must be made.
        writeWholeFile(root.file("blocker"), "x");
        if (c.pictureExists)
            writeWholeFile(root.file("floor.jpg"), picture());
        // For any other non-empty value, the text after the leading sign becomes the file content.
        // For example, = writes an empty file and =picture writes the word picture.
        const std::string instead = c.instead;
        if (instead == "folder")
            fs::create_directory(root.file("floor.jpg"));
        else if (instead == "=HALF")
            writeWholeFile(root.file("floor.jpg"), picture().substr(0, picture().size() / 2));
        else if (!instead.empty())
            writeWholeFile(root.file("floor.jpg"), instead.substr(1));
        RedaPic pic("floor.jpg", root.path(), root.file("U_desc.xml"));
        std::vector<NamePair> pairs;
        pic.getNamePairs(pairs);
        // An empty folder name means the root itself, so the target can be the source.
        pairs[0].newPath = *c.newFolder ? root.file(c.newFolder) : root.path();
        pairs[0].newName = c.newName;
        EXPECT_EQ(c.expected, pic.import(pairs)) << c.name;
        if (c.pictureExists) {
            EXPECT_EQ(picture(), readWholeFile(root.file("floor.jpg"))) << c.name;
        }
        if (!c.expected) {
            // On failure the target folder must not have been created.
            EXPECT_FALSE(fs::exists(root.file("pic"))) << c.name;
        }
    }
    TempFolder root;
    RedaPic pic("floor.jpg", root.path(), root.file("U_desc.xml"));
    // An empty list of pairs fails.
    EXPECT_FALSE(pic.import({}));
}
