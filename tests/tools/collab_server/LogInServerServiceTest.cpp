// The server's login answers, with passwords scrambled by the client's "liner"
// and unscrambled by the server with the user name.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "collab/IEncrypt.h"
#include "tests/support/TestServerAddress.h"
#include "tools/collab_server/AccountStore.h"
#include "tools/collab_server/CollabServer.h"
#include "tools/collab_server/LogInServerService.h"

using collab_server::LogInServerService;

namespace {

std::string scrambled(const std::string& name, const std::string& password)
{
    std::string out;
    EXPECT_TRUE(Encrypt::encrypt("liner", name, password, out));
    return out;
}

class LogInServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/nestiva_login_XXXXXX";
        folder = mkdtemp(tmpl);
        accounts.setHashCost({1, 8 << 10});
        ASSERT_TRUE(accounts.open(folder + "/accounts.sqlite"));
    }
    void TearDown() override
    {
        accounts.close();
        std::filesystem::remove_all(folder);
    }
    void givenAccount(const std::string& name, const std::string& password)
    {
        collab::UserRegInfo info;
        info.userName = name;
        info.email = name + "@example.org";
        ASSERT_EQ(accounts.registerAccount(info, password), 1);
    }

    std::string folder;
    collab_server::AccountStore accounts;
    static collab_server::ThrottleLimits quickLimits()
    {
        collab_server::ThrottleLimits l;
        l.firstDelay = std::chrono::milliseconds(1000);
        l.longestDelay = std::chrono::milliseconds(4000);
        l.accountsPerAddressHour = 3;
        return l;
    }

    collab_server::CollabServer server{kTestServerIp};
    LogInServerService service{server, accounts, quickLimits()};
};

} // namespace

TEST_F(LogInServer, ScrambledUtf8PasswordsLogIn)
{
    const std::pair<std::string, std::string> accountsToTry[] = {
        {"张三", "密码"}, {"x", "a password longer than its key"}, {"émile", "ünïcødé✓"}, {"short", "p"}};
    yake::net::PeerId peer = 1;
    for (const auto& a : accountsToTry) {
        givenAccount(a.first, a.second);
        EXPECT_EQ(service.logIn(peer, a.first, scrambled(a.first, a.second), 1), 1) << a.first;
        EXPECT_EQ(service.userOf(peer), a.first);
        ++peer;
    }
}

TEST_F(LogInServer, Answers)
{
    givenAccount("alice", "pw");
    EXPECT_EQ(service.logIn(1, "alice", scrambled("alice", "wrong"), 1), -1);
    EXPECT_EQ(service.logIn(1, "alice", "pw", 1), -1) << "an unscrambled password is wrong";
    EXPECT_EQ(service.logIn(1, "nobody", scrambled("nobody", "pw"), 1), -1);
    EXPECT_EQ(service.logIn(1, "", "", 1), -1);
    EXPECT_EQ(service.logIn(1, "alice", scrambled("alice", "pw"), 0), -2);
    EXPECT_EQ(service.logIn(1, "alice", scrambled("alice", "pw"), 1), 1);
    EXPECT_EQ(service.logIn(2, "alice", scrambled("alice", "pw"), 1), 0);
    EXPECT_EQ(service.logIn(1, "alice", scrambled("alice", "pw"), 1), 0);
    service.logOut(1);
    EXPECT_EQ(service.userOf(1), "");
    EXPECT_EQ(service.logIn(2, "alice", scrambled("alice", "pw"), 1), 1);
}

// Five failures of one account from one address hold that pair back (answered
// -1 without a check, even for the right password) while the same account
// from another address and another account from the first still log in; the
// hold ends after its delay, which doubles with the next failure.
TEST_F(LogInServer, FailedLoginsHoldBackTheirAddressOnly)
{
    givenAccount("alice", "pw");
    givenAccount("bob", "pw");
    const std::string attacker = "10.0.0.66", office = "10.0.0.7";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(service.logIn(1, "alice", scrambled("alice", "guess" + std::to_string(i)), 1, attacker), -1);
    EXPECT_EQ(service.logIn(1, "alice", scrambled("alice", "pw"), 1, attacker), -1) << "held back";
    EXPECT_EQ(service.logIn(2, "alice", scrambled("alice", "pw"), 1, office), 1) << "another address is not";
    EXPECT_EQ(service.logIn(3, "bob", scrambled("bob", "pw"), 1, attacker), 1) << "nor another account";

    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(service.logIn(1, "alice", scrambled("alice", "again"), 1, attacker), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(service.logIn(1, "alice", scrambled("alice", "pw"), 1, attacker), -1) << "the hold doubled to 2 s";
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    service.logOut(2);
    EXPECT_EQ(service.logIn(1, "alice", scrambled("alice", "pw"), 1, attacker), 1) << "after the hold";
}

TEST_F(LogInServer, OneAddressGuessingManyAccountsIsHeldBack)
{
    givenAccount("carol", "pw");
    const std::string attacker = "10.0.0.66";
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(service.logIn(1, "nobody" + std::to_string(i), scrambled("x", "pw"), 1, attacker), -1);
    EXPECT_EQ(service.logIn(1, "carol", scrambled("carol", "pw"), 1, attacker), -1) << "the address is held back";
    EXPECT_EQ(service.logIn(2, "carol", scrambled("carol", "pw"), 1, "10.0.0.7"), 1);
}

TEST_F(LogInServer, AccountsPerAddressAndHourAreLimited)
{
    auto info = [](const std::string& name) {
        collab::UserRegInfo i;
        i.userName = name;
        i.email = name + "@example.org";
        i.password = scrambled(name, "pw");
        return i;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(service.registerAccount(info("made" + std::to_string(i)), "10.0.0.66"), 1);
    EXPECT_EQ(service.registerAccount(info("made3"), "10.0.0.66"), -3);
    EXPECT_FALSE(accounts.exists("made3"));
    EXPECT_EQ(service.registerAccount(info("made0"), "10.0.0.7"), -1) << "refusals without work still answer";
    EXPECT_EQ(service.registerAccount(info("other"), "10.0.0.7"), 1);
    EXPECT_EQ(service.logIn(1, "made2", scrambled("made2", "pw"), 1, "10.0.0.66"), 1);
}

TEST_F(LogInServer, OversizedLoginFieldsAreRefusedWithoutAHash)
{
    givenAccount("dave", "pw");
    const std::string big(1 << 20, 'p');
    EXPECT_EQ(service.logIn(1, "dave", big, 1, "10.0.0.66"), -1);
    EXPECT_EQ(service.logIn(1, std::string(256, 'n'), scrambled("n", "pw"), 1, "10.0.0.66"), -1);
    EXPECT_EQ(service.logIn(1, "dave", scrambled("dave", "pw"), 1, "10.0.0.66"), 1);
}

// A login for an account that is logged in already gets the answers a hash
// would give (0 for its password, -1 and a counted failure for another), but
// from the session: the stored hash is not read again, so here, where it was
// replaced by one that accepts nothing, the answers stay as they were.
TEST_F(LogInServer, LoggedInAccountIsAnsweredFromItsSession)
{
    givenAccount("erin", "pw");
    const std::string office = "10.0.0.7", elsewhere = "10.0.0.66";
    ASSERT_EQ(service.logIn(1, "erin", scrambled("erin", "pw"), 1, office), 1);
    ASSERT_TRUE(accounts.replaceHash("erin", "$argon2id$not-a-hash"));

    const struct {
        yake::net::PeerId peer;
        const char* password;
        const char* ip;
        int answer;
    } cases[] = {
        {1, "pw", "10.0.0.7", 0},    // its own connection again
        {2, "pw", "10.0.0.7", 0},    // another connection, same address
        {3, "pw", "10.0.0.66", 0},   // another address
        {2, "wrong", "10.0.0.7", -1},
        {1, "", "10.0.0.7", -1},
    };
    for (int round = 0; round < 3; ++round)
        for (const auto& c : cases)
            EXPECT_EQ(service.logIn(c.peer, "erin", scrambled("erin", c.password), 1, c.ip), c.answer)
                << c.peer << " '" << c.password << "' " << c.ip << " round " << round;
    EXPECT_EQ(service.userOf(1), "erin");
    EXPECT_EQ(service.userOf(2), "") << "a 0 logs nobody in";

    // Wrong ones still count: five of erin from elsewhere hold that pair back.
    for (int i = 0; i < 5; ++i)
        service.logIn(4, "erin", scrambled("erin", "guess"), 1, elsewhere);
    EXPECT_EQ(service.logIn(4, "erin", scrambled("erin", "pw"), 1, elsewhere), -1) << "held back";

    service.logOut(1);
    EXPECT_EQ(service.logIn(2, "erin", scrambled("erin", "pw"), 1, office), -1)
        << "with no session the stored hash decides again";
}
