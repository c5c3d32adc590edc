// The registry key store: values survive a reread, key deletion takes the
// keys below, awkward texts round-trip.
#include <gtest/gtest.h>

#include "platform/win/RegistryStore.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path tempStore(const char* tag)
{
    // The folder name carries the tag and the process id, so tests and parallel runs do not share
    // a store. It is emptied first, so no old values leak in.
    fs::path p = fs::temp_directory_path() / (std::string("nestiva_reg_") + tag + std::to_string(::getpid()));
    fs::remove_all(p);
    // The store file lies two folders below the emptied folder. Cleanup removes
    // path.parent_path().parent_path(), the tagged folder itself.
    return p / "sub/registry";
}

} // namespace

TEST(RegistryStore, ValuesSurviveARereadWithAwkwardTexts)
{
    const fs::path path = tempStore("values");
    {
        win::RegistryStore store(path.string());
        EXPECT_FALSE(store.keyExists("nvsx"));
        // The value holds non-ASCII letters, a tab, a backslash and a newline. The key uses a
        // backslash between its parts.
        ASSERT_TRUE(store.setValue("nvsx\\folder", "", "/home/李明/a\tb\\c\nd"));
        ASSERT_TRUE(store.setValue("nvsx", "URL Protocol", ""));
    }
    win::RegistryStore again(path.string());
    // data starts as "x", so reading the empty "URL Protocol" value proves that a hit overwrites
    // it.
    std::string data = "x";
    EXPECT_TRUE(again.keyExists("nvsx")); // made above the value's key
    EXPECT_TRUE(again.getValue("nvsx\\folder", "", data));
    EXPECT_EQ(data, "/home/李明/a\tb\\c\nd");
    EXPECT_TRUE(again.getValue("nvsx", "URL Protocol", data));
    EXPECT_EQ(data, "");
    EXPECT_FALSE(again.getValue("nvsx", "absent", data));
    // After the writes and the reread, no ".tmp" file may remain beside the store.
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
    fs::remove_all(path.parent_path().parent_path());
}

TEST(RegistryStore, DeletingAKeyTakesTheKeysBelowButNotItsNamesakes)
{
    const fs::path path = tempStore("delete");
    win::RegistryStore store(path.string());
    store.setValue("nvsx\\shell\\open\\command", "", "c");
    store.setValue("nvsx\\version", "", "0.1");
    store.setValue("nvsxOther", "", "kept");
    // Only the direct children are listed, here "shell" and "version". "nvsxOther" only shares the
    // prefix, so it is not below "nvsx".
    EXPECT_EQ(store.subKeys("nvsx"), (std::vector<std::string>{"shell", "version"}));
    ASSERT_TRUE(store.deleteKey("nvsx\\shell"));
    EXPECT_FALSE(store.keyExists("nvsx\\shell\\open\\command"));
    EXPECT_TRUE(store.keyExists("nvsx\\version"));
    ASSERT_TRUE(store.deleteKey("nvsx"));
    EXPECT_FALSE(store.keyExists("nvsx\\version"));
    EXPECT_TRUE(store.keyExists("nvsxOther"));
    // Deleting a key that is already gone reports false.
    EXPECT_FALSE(store.deleteKey("nvsx"));
    fs::remove_all(path.parent_path().parent_path());
}
