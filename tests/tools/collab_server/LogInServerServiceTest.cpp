// The server's login answers, with passwords scrambled by the client's "liner"
// and unscrambled by the server with the user name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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
    collab_server::CollabServer server{kTestServerIp};
    LogInServerService service{server, accounts};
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
