// Configuration files read as their owners wrote them: comments, headers,
// odd lines and line endings give exactly the sections and values expected,
// and the shipped Main.cfg holds every key the program reads.
#include "config/ConfigManager.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// One lookup per entry: section and key, with the value getValue must return. An absent key and a
// key set to empty text both give "", so "" covers both cases.
struct Expect
{
    std::string section;
    std::string key;
    std::string value; // "" = absent
};

TEST(ConfigFile, LinesBecomeSectionsAndValues)
{
    // A 3000-character value checks that a long line is read whole and that the following line is
    // not merged into it.
    const std::string longValue(3000, 'x');
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<Expect> expected;
        std::vector<std::string> absentSections = {};
    };
    // Traces: after the repeated [S], a=2 and b=3 land in neither S nor T, while [U] after them
    // reads normally. "[Setting" with no ']' becomes section "Settin". "just words" has no '=' and
    // sets no key. k=v before any header is not in S. A lone "[" opens a section named "".
    const std::vector<Case> cases = {
        {"comments, indented comments and a single slash",
         "[S]\n// a=1\n   //b=2\n/c=3\n", {{"S", "a", ""}, {"S", "b", ""}, {"S", "/c", "3"}}},
        {"key ends at the first '='", "[S]\na=b=c\n", {{"S", "a", "b=c"}}},
        {"blanks around key and value", "[S]\n  key one \t=  some value  \n", {{"S", "key one", "some value"}}},
        {"line without '=' is ignored", "[S]\njust words\nk=v\n", {{"S", "just words", ""}, {"S", "k", "v"}}},
        {"first value of a key wins", "[S]\nk=1\nk=2\n", {{"S", "k", "1"}}},
        {"repeated header does not reopen its section",
         "[S]\na=1\n[T]\nt=1\n[S]\na=2\nb=3\n[U]\nu=1\n",
         {{"S", "a", "1"}, {"S", "b", ""}, {"T", "t", "1"}, {"T", "b", ""}, {"U", "u", "1"}}},
        {"header without ']' loses its last character", "[Setting\nk=v\n", {{"Settin", "k", "v"}}, {"Setting"}},
        {"section names are case-sensitive", "[setting]\nk=v\n", {{"setting", "k", "v"}}, {"Setting"}},
        {"lines before any header have no section", "k=v\n[S]\nj=w\n", {{"S", "j", "w"}, {"S", "k", ""}}},
        {"CR LF endings", "[S]\r\nk=v\r\nempty=\r\n", {{"S", "k", "v"}, {"S", "empty", ""}}},
        {"lone CR endings", "[S]\rk=v\rj=w", {{"S", "k", "v"}, {"S", "j", "w"}}},
        {"byte order mark", "\xEF\xBB\xBF[S]\nk=v\n", {{"S", "k", "v"}}},
        {"over-long line read whole, next line intact",
         "[S]\nlong=" + longValue + "\nnext=1\n", {{"S", "long", longValue}, {"S", "next", "1"}}},
        {"header '[' alone", "[\nk=v\n", {{"", "k", "v"}}},
    };
    // One folder serves every case, and each case rewrites f.cfg before a fresh ConfigFile reads
    // it. dir.write returns the file's path.
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigFile file("name", dir.write("f.cfg", c.text));
        for (const auto& e : c.expected) {
            const ConfigSection* section = file.getSection(e.section);
            // ASSERT ends the case at a missing section, because the next line would dereference a
            // null pointer.
            ASSERT_NE(section, nullptr) << e.section;
            EXPECT_EQ(section->getValue(e.key), e.value) << e.section << "/" << e.key;
        }
        // These names differ from a real section only by case or by the lost last character, and
        // none may match.
        for (const auto& s : c.absentSections)
            EXPECT_EQ(file.getSection(s), nullptr) << s;
    }
}

// Missing, a folder, a FIFO (which must not block) or empty: the file gives
// no section, and reading it writes nothing.
TEST(ConfigFile, FilesThatCannotBeReadLeaveItEmpty)
{
    TempFolder dir;
    fs::create_directory(dir.file("folder.cfg"));
    // A FIFO opened for reading would wait for a writer, so the reader has to refuse it without
    // opening it that way.
    ASSERT_EQ(::mkfifo(dir.file("fifo.cfg").c_str(), 0600), 0);
    dir.write("empty.cfg", "");
    for (const char* name : {"missing.cfg", "folder.cfg", "fifo.cfg", "empty.cfg"}) {
        ConfigFile file("lightSet", dir.file(name));
        EXPECT_EQ(file.getName(), "lightSet") << name;
        EXPECT_EQ(file.getSection("Setting"), nullptr) << name;
        // An empty regular file keeps its path even with no sections; the missing file, the folder
        // and the FIFO leave getPath empty.
        if (std::string(name) != "empty.cfg") {
            EXPECT_EQ(file.getPath(), "") << name;
        }
    }
    // Exactly three entries, the folder, the FIFO and the empty file, show that reading
    // missing.cfg did not create it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST(ConfigSection, SetValueNeverOverwrites)
{
    ConfigSection s("S");
    EXPECT_TRUE(s.setValue("k", "1"));
    // A second setValue on an existing key returns false and keeps the first value; this is how
    // "first value of a key wins" in files. Lookup is case-sensitive, so "K" finds nothing.
    EXPECT_FALSE(s.setValue("k", "2"));
    EXPECT_EQ(s.getValue("k"), "1");
    EXPECT_EQ(s.getValue("K"), "");
}

// Reads v from section S of each file in order, writing "<no section>" where a file has no S. One
// vector then shows the order, the count and any empty files.
std::vector<std::string> valuesOf(const std::vector<ConfigFile*>& files)
{
    std::vector<std::string> values;
    for (const ConfigFile* f : files) {
        const ConfigSection* s = f->getSection("S");
        values.push_back(s ? s->getValue("v") : "<no section>");
    }
    return values;
}

TEST(ConfigManager, ListFileNamesFilesByKey)
{
    TempFolder dir;
    dir.write("one.cfg", "[S]\nv=one\n");
    dir.write("two.cfg", "[S]\nv=two\n");
    dir.write("three.cfg", "[S]\nv=three\n");
    fs::create_directory(dir.file("sub"));
    dir.write("sub/four.cfg", "[S]\nv=four\n");
    dir.write("plain.cfg", "[S]\nv=plain\n");
    const std::string absolute = dir.write("abs.cfg", "[S]\r\nv=abs\r\n");
    // The list mixes a commented line, CR LF endings, blanks around '=', a repeated key, an empty
    // line, an empty key, a line without '=', a target that does not exist and an absolute path.
    const std::string list = dir.write("Main.cfg",
                                       "// lightSet=three.cfg\n"
                                       "b = two.cfg\r\n"
                                       "a=one.cfg\n"
                                       "b=three.cfg\n"
                                       "\n"
                                       "=one.cfg\n"
                                       "nested=sub/four.cfg\n"
                                       "plain.cfg\n"
                                       "missing=nothere.cfg\n"
                                       "abs=" + absolute + "\n");
    ConfigManager manager(list);
    // Constructing a manager makes it the instance that getInstance returns.
    EXPECT_EQ(ConfigManager::getInstance(), &manager);

    struct Case
    {
        const char* key;
        std::vector<std::string> values;
    };
    const std::vector<Case> cases = {
        {"a", {"one"}},
        {"b", {"two", "three"}},       // list-file order among equal keys
        {"nested", {"four"}},          // relative to the list file's folder
        {"plain.cfg", {"plain"}},      // no '=': the line is key and path
        {"missing", {"<no section>"}}, // registered, but empty
        {"abs", {"abs"}},
        {"lightSet", {}},              // commented out
        {"", {}},                      // empty key skipped
        {"A", {}},                     // keys are case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(valuesOf(manager.getConfigs(c.key)), c.values);
    }
    // A file takes its name from its key in the list, not from its path.
    EXPECT_EQ(manager.getConfigs("b")[0]->getName(), "b");
}

TEST(ConfigManager, ListFilesThatCannotBeReadLeaveManagerEmpty)
{
    TempFolder dir;
    fs::create_directory(dir.file("folder"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    dir.write("empty", "");
    // A missing path, a folder, a FIFO and an empty file each leave the manager with no files for
    // any key.
    for (const std::string& path : {std::string("/nonexistent/Main.cfg"), dir.file("folder"), dir.file("fifo"),
                                   dir.file("empty")}) {
        ConfigManager manager(path);
        EXPECT_TRUE(manager.getConfigs("lightSet").empty()) << path;
    }
}

// Readers parse these values as numbers and vectors: each must be there and
// have the number of fields its reader takes.
TEST(ShippedConfiguration, HoldsEveryKeyTheProgramReads)
{
    // The manager reads the real Main.cfg from the media folder set at build time.
    ConfigManager manager(std::string(NESTIVA_MEDIA_DIR) + "/Main.cfg");
    struct Case
    {
        const char* key;
        const char* section;
        const char* valueKey;
        int fields; // blank-separated numbers expected; 0 = any non-empty text
    };
    const std::vector<Case> cases = {
        {"lightSet", "Setting", "BackColor", 3},
        {"lightSet", "Setting", "Am", 3},
        {"lightSet", "Setting", "Attenuation", 4},
        {"lightSet", "Setting", "CamSp", 3},
        {"lightSet", "Setting", "CamDif", 3},
        {"lightSet", "Setting", "UpDirLSp", 3},
        {"lightSet", "Setting", "UpDirLDif", 3},
        {"lightSet", "Setting", "UpDirLDir", 3},
        {"lightSet", "Setting", "DownDirLSp", 3},
        {"lightSet", "Setting", "DownDirLDif", 3},
        {"lightSet", "Setting", "DownDirLDir", 3},
        {"CollisionFlag", "Setting", "Mesh", 0},
        {"ShadowFalg", "Setting", "ShowDistacne", 1},
        {"ShadowFalg", "Setting", "Material", 0},
        {"NetConnectSet", "Setting", "IpPort", 0},
        {"UI", "State", "Used", 1},
        {"UI", "LeftBar", "BackGroupImage", 0},
        {"xml", "UploadConfig", "LocationDirectory", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "/" + c.valueKey);
        const auto files = manager.getConfigs(c.key);
        ASSERT_FALSE(files.empty());
        const ConfigSection* section = files[0]->getSection(c.section);
        ASSERT_NE(section, nullptr);
        const std::string value = section->getValue(c.valueKey);
        ASSERT_FALSE(value.empty());
        if (c.fields == 0)
            continue;
        // The classic locale makes '.' the decimal point whatever the global locale is. Reaching
        // eof shows that parsing ended after a number rather than stopping at text, so "1 2 x"
        // fails even with two numbers.
        std::istringstream in(value);
        in.imbue(std::locale::classic());
        int count = 0;
        double number = 0;
        while (in >> number)
            ++count;
        EXPECT_TRUE(in.eof()) << value;
        EXPECT_EQ(count, c.fields) << value;
    }
    const ConfigSection* leftBar = manager.getConfigs("UI")[0]->getSection("LeftBar");
    // Each of the six buttons needs both a Press and a Normal image, twelve keys in all.
    for (const char* button : {"Browser", "Hide", "AddModel", "Next", "Pre", "Show"})
        for (const char* state : {"Press", "Normal"})
            EXPECT_FALSE(leftBar->getValue(std::string(button) + "Button" + state).empty()) << button << state;
    // Beyond being present, these two keys must hold exact values.
    EXPECT_EQ(manager.getConfigs("NetConnectSet")[0]->getSection("Setting")->getValue("IpPort"), "127.0.0.1");
    EXPECT_EQ(manager.getConfigs("UI")[0]->getSection("State")->getValue("Used"), "1");
}

} // namespace
