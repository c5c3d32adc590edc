// The URL protocol: the six registry keys and values, the desktop entry and
// the failure message.
#include <gtest/gtest.h>

#include "app/UrlProtocol.h"
#include "platform/win/MessageBox.h"
#include "platform/win/RegistryStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder under temp, named by process id. XDG_DATA_HOME and XDG_CONFIG_HOME
// point into it, so the desktop entry and mimeapps.list land there, and message boxes are recorded
// instead of shown.
class UrlProtocolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("nestiva_url_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        // setMessageBoxFunction returns the previous function, which TearDown puts back.
        previous_ = win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
            messages_.push_back(text);
            return win::IDOK;
        });
    }
    void TearDown() override
    {
        win::setMessageBoxFunction(previous_);
        fs::remove_all(root_);
    }
    // Reads a whole file into a string; a missing file gives an empty string, so the find checks
    // fail.
    static std::string read(const fs::path& p)
    {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root_;
    win::MessageBoxFunction previous_;
    std::vector<std::string> messages_;
};

} // namespace

TEST_F(UrlProtocolTest, WritesTheSixKeysWithTheWholeUtf8Folder)
{
    win::RegistryStore registry((root_ / "registry").string());
    // An old command value and a stale key are seeded first, to show that registration overwrites
    // the one and removes the other.
    registry.setValue("nvsx\\shell\\open\\command", "", "old");
    registry.setValue("nvsx\\stale", "", "left by an old version");
    // The folder has non-ASCII letters and a space, to check that the whole UTF-8 path is stored
    // unchanged.
    const std::string folder = "/home/李明/nestiva work";
    ASSERT_TRUE(UrlProtocol::registerProtocol(registry, folder, "/opt/nestiva/bin/nestiva"));

    // Read back from the file, as the next start would.
    win::RegistryStore again((root_ / "registry").string());
    // One expected value per case; an empty name is the key's default value.
    struct Case
    {
        const char* key;
        const char* name;
        std::string data;
    } cases[] = {
        {"nvsx", "", "URL:nvsx Protocol"},
        {"nvsx", "URL Protocol", ""},
        {"nvsx\\folder", "", folder},
        {"nvsx\\version", "", "0.1"},
        {"nvsx\\DefaultIcon", "", "\"/opt/nestiva/bin/nestiva\""},
        {"nvsx\\shell\\open\\command", "", "\"/opt/nestiva/bin/nestiva\"\"%1\""},
    };
    for (const Case& c : cases) {
        std::string data;
        // The key is printed on failure so the failing case can be told apart.
        EXPECT_TRUE(again.getValue(c.key, c.name, data)) << c.key;
        EXPECT_EQ(data, c.data) << c.key;
    }
    EXPECT_FALSE(again.keyExists("nvsx\\stale"));
    EXPECT_EQ(UrlProtocol::registeredFolder(again), folder);
    EXPECT_TRUE(messages_.empty());

    // The desktop entry is written under XDG_DATA_HOME/applications, and its handler mapping goes
    // into mimeapps.list under XDG_CONFIG_HOME.
    const std::string entry = read(root_ / "data/applications/nestiva-nvsx.desktop");
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/nvsx;"), std::string::npos);
    // %u is the desktop-entry field code for a single URL passed to the program.
    EXPECT_NE(entry.find("Exec=\"/opt/nestiva/bin/nestiva\" %u"), std::string::npos);
    EXPECT_NE(read(root_ / "config/mimeapps.list").find("x-scheme-handler/nvsx=nestiva-nvsx.desktop"),
              std::string::npos);
}

TEST_F(UrlProtocolTest, KeepsOtherHandlersInMimeAppsAndReplacesItsOwn)
{
    // A list with two sections, foreign handlers and an older nvsx handler, which must be replaced
    // without touching the others.
    fs::create_directories(root_ / "config");
    std::ofstream(root_ / "config/mimeapps.list") << "[Default Applications]\n"
                                                     "text/html=browser.desktop\n"
                                                     "x-scheme-handler/nvsx=old.desktop\n"
                                                     "[Added Associations]\n"
                                                     "image/png=viewer.desktop\n";
    win::RegistryStore registry((root_ / "registry").string());
    ASSERT_TRUE(UrlProtocol::registerProtocol(registry, "/w", "/p"));
    const std::string list = read(root_ / "config/mimeapps.list");
    EXPECT_NE(list.find("text/html=browser.desktop"), std::string::npos);
    EXPECT_NE(list.find("image/png=viewer.desktop"), std::string::npos);
    EXPECT_EQ(list.find("old.desktop"), std::string::npos);
    // The first and last occurrence are at the same place, so the handler line is written only
    // once.
    EXPECT_EQ(list.find("x-scheme-handler/nvsx=nestiva-nvsx.desktop"),
              list.rfind("x-scheme-handler/nvsx=nestiva-nvsx.desktop"));
}

TEST_F(UrlProtocolTest, UnwritableStoreShowsTheMessageAndFails)
{
    // A store whose folder is a file cannot be written, not even by root.
    std::ofstream(root_ / "locked") << "a file";
    // The store's folder would have to be created inside a regular file, which fails whatever the
    // permissions.
    win::RegistryStore registry((root_ / "locked/registry").string());
    EXPECT_FALSE(UrlProtocol::registerProtocol(registry, "/w", "/p"));
    ASSERT_EQ(messages_.size(), 1u);
    // Exactly one message is shown, and it is the protocol's own failure text.
    EXPECT_EQ(messages_[0], UrlProtocol::kFailedText);
}
