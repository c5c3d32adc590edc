// Accounts persist in SQLite with an Argon2id hash (older accounts an iterated
// salted SHA-256 until their next login); the clear password is never stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/collab_server/AccountStore.h"
#include "tests/support/TempFolder.h"
#include <sqlite3.h>

#include "tools/collab_server/FieldBounds.h"
#include "tools/collab_server/PasswordHash.h"

using collab_server::AccountStore;
using collab_server::PasswordHash;

// The cheapest hash libsodium makes: tests need the form, not the cost.
const collab_server::HashCost kTestCost{1, 8 << 10};

namespace {

// Fills in only the name, the e-mail and a fixed full name, leaving every other field at its
// default. That way only the field a case changes can cause a refusal.
collab::UserRegInfo givenAccount(const std::string& name, const std::string& email)
{
    collab::UserRegInfo info;
    info.userName = name;
    info.email = email;
    info.fullName = "Full Name";
    return info;
}

// Raw bytes of a file. A missing file yields an empty string, so a search in it finds nothing.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(PasswordHash, OldHashesStillVerify)
{
    // Made by the former hand-written SHA-256 for this salt and password.
    const std::string salt = "00112233445566778899aabbccddeeff";
    const std::string old = "9639c8d434f705ee7fc26a36dc1156fe7a6c31f7e4d645f8cfaaeebb8a1c6172";
    // The legacy form is deterministic, so this salt and password must give exactly this stored
    // hash.
    EXPECT_EQ(PasswordHash::legacyHash(salt, "密码一"), old);
    EXPECT_TRUE(PasswordHash::verify(salt, old, "密码一"));
    EXPECT_FALSE(PasswordHash::verify(salt, old, "密码二"));
    // A legacy hash counts as needing a rehash even at the test cost.
    EXPECT_TRUE(PasswordHash::needsRehash(old, kTestCost));
}

TEST(PasswordHash, Argon2idWithItsOwnSaltAndCost)
{
    const std::string a = PasswordHash::hash("pw", kTestCost), b = PasswordHash::hash("pw", kTestCost);
    // rfind starting at position 0 only checks the start of the string, which makes this a prefix
    // test.
    EXPECT_EQ(a.rfind("$argon2id$", 0), 0u) << a;
    EXPECT_NE(a, b) << "a fresh salt each time";
    // An Argon2id hash carries its own salt, so the separate salt argument is passed empty.
    EXPECT_TRUE(PasswordHash::verify("", a, "pw"));
    EXPECT_FALSE(PasswordHash::verify("", a, "pW"));
    EXPECT_FALSE(PasswordHash::needsRehash(a, kTestCost));
    // Changing the first cost value alone is enough to mark the hash for rehashing.
    EXPECT_TRUE(PasswordHash::needsRehash(a, collab_server::HashCost{2, 8 << 10})) << "another cost";
}

TEST(AccountStore, RegistrationCodes)
{
    TempFolder folder;
    AccountStore store;
    // Set before any registration so that every hash made here uses the cheap cost.
    store.setHashCost(kTestCost);
    ASSERT_TRUE(store.open(folder.path() + "/accounts.sqlite")) << store.lastError();
    struct Case {
        const char* what;
        collab::UserRegInfo info;
        std::string password;
        int expected;
    };
    // The cases run in order against one store, so later cases depend on earlier ones. Alice must
    // exist before the name and e-mail clashes are tried. Carol is refused each time, so her
    // e-mail stays free for the following invalid cases.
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
        store.setHashCost(kTestCost);
        ASSERT_TRUE(store.open(path));
        ASSERT_EQ(store.registerAccount(givenAccount("dora", "d@example.org"), password), 1);
    }
    // The scope above has closed the store. Both the database and its write-ahead log are searched
    // for the clear password; a missing log reads as empty and passes.
    for (const char* suffix : {"", "-wal"})
        EXPECT_EQ(fileBytes(path + suffix).find(password), std::string::npos) << suffix;
    // A fresh store on the same file must still know the account, even without setHashCost.
    AccountStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_TRUE(store.checkPassword("dora", password));
    EXPECT_EQ(store.registerAccount(givenAccount("dora", "x@example.org"), "x"), AccountStore::kNameTaken);
}

TEST(AccountStore, UnopenableFileFails)
{
    AccountStore store;
    // The parent folders do not exist, so open must fail and leave an error message.
    EXPECT_FALSE(store.open("/nonexistent-folder/sub/accounts.sqlite"));
    EXPECT_FALSE(store.lastError().empty());
}

// Every registration field has its bound; the multi-line profile a larger one
// that keeps its line breaks. Nothing is stored for a refused registration.
TEST(AccountStore, EveryRegistrationFieldIsBounded)
{
    using R = collab::UserRegInfo;
    using collab_server::FieldBounds;
    TempFolder folder;
    AccountStore store;
    store.setHashCost(kTestCost);
    ASSERT_TRUE(store.open(folder.path() + "/accounts.sqlite"));
    // Pointers to members let one loop test every string field, each paired with the bound it must
    // obey.
    const std::pair<std::string R::*, std::size_t> fields[] = {
        {&R::userName, FieldBounds::kLine},      {&R::hintQuestion, FieldBounds::kLine},
        {&R::hintAnswer, FieldBounds::kLine},    {&R::fullName, FieldBounds::kLine},
        {&R::reserved1, FieldBounds::kLine},     {&R::position, FieldBounds::kLine},
        {&R::email, FieldBounds::kLine},         {&R::fixedPhone, FieldBounds::kLine},
        {&R::mobilePhone, FieldBounds::kLine},   {&R::location1, FieldBounds::kLine},
        {&R::location2, FieldBounds::kLine},     {&R::location3, FieldBounds::kLine},
        {&R::streetAddress, FieldBounds::kLine}, {&R::postCode, FieldBounds::kLine},
        {&R::companyName, FieldBounds::kLine},   {&R::industry, FieldBounds::kLine},
        {&R::reserved2, FieldBounds::kLine},     {&R::companyProfile, FieldBounds::kMultiLine},
    };
    int n = 0;
    for (const auto& f : fields) {
        // Each field gets its own user name and e-mail, so a registration at the bound never
        // clashes with an earlier one.
        const std::string name = "user" + std::to_string(n++);
        collab::UserRegInfo info = givenAccount(name, name + "@example.org");
        // One byte past the bound must be refused and must leave no account behind, which exists
        // then checks.
        info.*f.first = std::string(f.second + 1, 'x');
        const std::string tooLong = info.*f.first;
        EXPECT_EQ(store.registerAccount(info, "pw"), AccountStore::kInvalid) << tooLong.size() << " bytes in field " << n;
        EXPECT_FALSE(store.exists(info.userName)) << n;
        // Exactly at the bound the same registration must succeed, so the limit is inclusive.
        info.*f.first = std::string(f.second, 'y');
        EXPECT_EQ(store.registerAccount(info, "pw"), AccountStore::kRegistered) << "at its bound, field " << n;
    }
    collab::UserRegInfo withBreaks = givenAccount("profiled", "p@example.org");
    // CR, LF and tab are accepted in the multi-line profile, unlike the newline that made a name
    // invalid above.
    withBreaks.companyProfile = "第一行\r\n第二行\n\t缩进";
    EXPECT_EQ(store.registerAccount(withBreaks, "pw"), AccountStore::kRegistered);
    // The password shares the single-line bound, so kLine + 1 bytes are refused.
    EXPECT_EQ(store.registerAccount(givenAccount("longpw", "l@example.org"), std::string(FieldBounds::kLine + 1, 'p')),
              AccountStore::kInvalid);
}

// An account of the former hash form logs in and leaves with an Argon2id hash.
TEST(AccountStore, OldHashIsReplacedOnTheFirstLogin)
{
    TempFolder folder;
    const std::string path = folder.path() + "/accounts.sqlite";
    AccountStore store;
    store.setHashCost(kTestCost);
    ASSERT_TRUE(store.open(path));
    // The legacy account is written straight into the table through a second SQLite connection,
    // because registering through the store would produce an Argon2id hash.
    const std::string salt = PasswordHash::legacySalt();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string insert = "INSERT INTO accounts (name, email, email_key, salt, hash) VALUES ('old', '', '', '" +
                               salt + "', '" + PasswordHash::legacyHash(salt, "老密码") + "');";
    ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // A wrong password must not trigger the rehash.
    EXPECT_FALSE(store.checkPassword("old", "wrong"));
    std::string storedSalt, hash;
    ASSERT_TRUE(store.credentials("old", storedSalt, hash));
    EXPECT_EQ(storedSalt, salt) << "a failed login changes nothing";
    EXPECT_TRUE(store.checkPassword("old", "老密码"));
    ASSERT_TRUE(store.credentials("old", storedSalt, hash));
    // After the first successful login the salt column is empty and the hash is in Argon2id form,
    // which carries its own salt.
    EXPECT_EQ(storedSalt, "");
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    // The upgraded hash must still accept the same password.
    EXPECT_TRUE(store.checkPassword("old", "老密码"));
}
