// Accounts persist in SQLite with a salted hash; the clear password is never stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/collab_server/AccountStore.h"
#include "tests/support/TempFolder.h"
#include "tools/collab_server/PasswordHash.h"
#include "tools/collab_server/Sha256.h"

using collab_server::AccountStore;

namespace {

collab::UserRegInfo givenAccount(const std::string& name, const std::string& email)
{
    collab::UserRegInfo info;
    info.userName = name;
    info.email = email;
    info.fullName = "Full Name";
    return info;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(Sha256, KnownDigests)
{
    using collab_server::Sha256;
    EXPECT_EQ(Sha256::hex(Sha256::of("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::hex(Sha256::of("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256::hex(Sha256::of(std::string(1000, 'a'))),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

TEST(PasswordHash, SaltMakesEqualPasswordsDiffer)
{
    using collab_server::PasswordHash;
    std::string s1 = PasswordHash::newSalt(), s2 = PasswordHash::newSalt();
    EXPECT_NE(s1, s2);
    EXPECT_NE(PasswordHash::hash(s1, "pw"), PasswordHash::hash(s2, "pw"));
    EXPECT_TRUE(PasswordHash::matches(s1, "pw", PasswordHash::hash(s1, "pw")));
    EXPECT_FALSE(PasswordHash::matches(s1, "pW", PasswordHash::hash(s1, "pw")));
}

TEST(AccountStore, RegistrationCodes)
{
    TempFolder folder;
    AccountStore store;
    ASSERT_TRUE(store.open(folder.path() + "/accounts.sqlite")) << store.lastError();
    struct Case {
        const char* what;
        collab::UserRegInfo info;
        std::string password;
        int expected;
    };
    const Case cases[] = {
        {"new account", givenAccount("alice", "alice@example.org"), "密码", AccountStore::kRegistered},
        {"same name", givenAccount("alice", "other@example.org"), "x", AccountStore::kNameTaken},
        {"same e-mail, other case", givenAccount("bob", "Alice@Example.org"), "x", AccountStore::kEmailTaken},
        {"empty name", givenAccount("", "c@example.org"), "x", AccountStore::kInvalid},
        {"empty password", givenAccount("carol", "c@example.org"), "", AccountStore::kInvalid},
        {"control byte in name", givenAccount("ca\nrol", "c@example.org"), "x", AccountStore::kInvalid},
        {"second account", givenAccount("bob", "bob@example.org"), "pw", AccountStore::kRegistered},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.registerAccount(c.info, c.password), c.expected) << c.what;

    EXPECT_TRUE(store.checkPassword("alice", "密码"));
    EXPECT_FALSE(store.checkPassword("alice", "pw"));
    EXPECT_FALSE(store.checkPassword("nobody", "pw"));
}

TEST(AccountStore, KeepsAccountsAcrossReopenAndNeverTheClearPassword)
{
    TempFolder folder;
    std::string path = folder.path() + "/accounts.sqlite";
    const std::string password = "VerySecretPassword42";
    {
        AccountStore store;
        ASSERT_TRUE(store.open(path));
        ASSERT_EQ(store.registerAccount(givenAccount("dora", "d@example.org"), password), 1);
    }
    for (const char* suffix : {"", "-wal"})
        EXPECT_EQ(fileBytes(path + suffix).find(password), std::string::npos) << suffix;
    AccountStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_TRUE(store.checkPassword("dora", password));
    EXPECT_EQ(store.registerAccount(givenAccount("dora", "x@example.org"), "x"), AccountStore::kNameTaken);
}

TEST(AccountStore, UnopenableFileFails)
{
    AccountStore store;
    EXPECT_FALSE(store.open("/nonexistent-folder/sub/accounts.sqlite"));
    EXPECT_FALSE(store.lastError().empty());
}
