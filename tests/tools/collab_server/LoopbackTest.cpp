// The real server on loopback: a client host starts, registers, logs in and
// out; without a server the start fails within its bound.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "collab/IEncrypt.h"
#include "tests/support/TestServerAddress.h"
#include "collab/ILogInNetService.h"
#include "collab/INetClientHost.h"
#include "collab/LogInMessages.h"
#include "collab/PropertyMessages.h"
#include "collab/TalkMessages.h"
#include "platform/corelane/net/BitReader.h"
#include "platform/corelane/logger.h"
#include "tools/collab_server/AccountStore.h"
#include "tools/collab_server/CollabServer.h"
#include "tools/collab_server/IdleConnection.h"
#include "tools/collab_server/LogInServerService.h"
#include "tools/collab_server/PasswordHash.h"
#include "tools/collab_server/RawFileConnection.h"
#include "tools/collab_server/ServerProcess.h"
#include "platform/win/RegularFile.h"

using collab::INetClientHost;
using collab::NetConnectSetting;

namespace {

// Path of the built server executable that ServerProcess launches; NESTIVA_BINARY_DIR has to be
// defined when this is compiled.
const std::string kServer = std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server";

/// Keeps every log line, to check what the host wrote.
class LogRecorder : public yake::logging::log_listener {
public:
    // The logger may call this from the host's threads as well as the test's, so each line is
    // stored under the mutex. The stored form "channel: text" is exactly what has() compares
    // against.
    void onLog(int, const std::string& channel, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(channel + ": " + text);
    }
    bool has(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // has() needs a whole-line match, so a test must spell out the channel prefix and the full
        // text. mentions() below is for substring searches, such as checking that a password never
        // shows up.
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    bool mentions(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

/// A started client host with a login service whose results are recorded.
struct Client {
    // The host is built for the test server address but not started; each test calls host.start()
    // itself so it can check the result.
    Client() : host(NetConnectSetting::forIp(kTestServerIp)), service(std::make_shared<collab::ILogInNetService>())
    {
        // Every outcome, success or failure, is pushed into results, so nextResult hands them out
        // in the order they arrived.
        collab::addNetService(host, service, "");
        // A login success and a registration success both record 1, so results alone cannot tell
        // which request answered. The tests keep only one request outstanding at a time.
        service->connectLogInOk([this] { results.push_back(1); });
        service->connectLogInFailed([this](int code) { results.push_back(code); });
        service->connectRegisterOk([this] { results.push_back(1); });
        service->connectRegisterFailed([this](int code) { results.push_back(code); });
    }

    // Runs the handed-over events until one result is in (or 5 s pass).
    int nextResult()
    {
        // The callbacks fire only when drainHandedOver runs on this thread. The loop therefore
        // pumps it every millisecond until a result appears or five seconds pass.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (results.empty() && std::chrono::steady_clock::now() < deadline) {
            host.drainHandedOver();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // 999 is a value no answer in these tests takes, so a timeout shows up as a failed
        // EXPECT_EQ rather than a hang.
        if (results.empty())
            return 999;
        int r = results.front();
        results.erase(results.begin());
        return r;
    }

    int logIn(const std::string& name, const std::string& password)
    {
        int one = 1;
        EXPECT_TRUE(collab::sendLogIn(name, *service, password, &one));
        return nextResult();
    }

    int registerAccount(const std::string& name, const std::string& email, const std::string& password)
    {
        collab::UserRegInfo info;
        info.userName = name;
        info.email = email;
        info.password = password;
        info.fullName = "测试 用户";
        EXPECT_TRUE(collab::sendUserRegister(info, *service));
        // sendUserRegister scrambles info.password in place. After the call the record must
        // therefore equal Encrypt::encrypt("liner", name, password), which is recomputed here.
        std::string expected;
        Encrypt::encrypt("liner", name, password, expected);
        EXPECT_EQ(info.password, expected) << "the record keeps the scrambled password";
        return nextResult();
    }

    INetClientHost host;
    std::shared_ptr<collab::ILogInNetService> service;
    std::vector<int> results;
};

using collab_server::IdleConnection;
using collab_server::RawFileConnection;
using Clock = std::chrono::steady_clock;

std::string scrambled(const std::string& name, const std::string& password)
{
    // Delegates to IdleConnection so that raw clients and other helpers scramble a password the
    // same way.
    return IdleConnection::scrambled(name, password);
}

collab::UserRegInfo account(const std::string& name, const std::string& password)
{
    return IdleConnection::account(name, password);
}

/// A client from its own source address that sends raw events.
struct RawClient {
    // 40000 is the event port. Each RawClient connects from the source address it is given, so the
    // server's per-address limits count it separately.
    explicit RawClient(const std::string& source) : c(source, kTestServerIp, 40000)
    {
        EXPECT_TRUE(c.waitUntilConnected(5000)) << source;
    }
    // Both helpers wait 10 s by default; tests that send large packets pass longer waits.
    int registerAccount(const collab::UserRegInfo& info, int ms = 10000) { return c.registerAccount(info, ms); }
    int logIn(const std::string& name, const std::string& password, int ms = 10000) { return c.logIn(name, password, ms); }
    IdleConnection c;
};

// Elapsed milliseconds on the steady clock, truncated to a long, for the timing bounds below.
long msSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

class Loopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is added before any host in the test starts, so no start-up line is missed.
        // TearDown removes it before the folder is deleted.
        yake::logging::logger::instance().addListener(log);
        char tmpl[] = "/tmp/nestiva_server_XXXXXX";
        // mkdtemp replaces XXXXXX in tmpl with a unique name and creates the folder. The folder is
        // passed as --data, so every test starts from an empty store.
        data = mkdtemp(tmpl);
    }
    void TearDown() override
    {
        yake::logging::logger::instance().removeListener(log);
        std::filesystem::remove_all(data);
    }

    std::shared_ptr<LogRecorder> log = std::make_shared<LogRecorder>();
    std::string data;
};

} // namespace

TEST_F(Loopback, RegisterLogInLogOutThroughTheRealServer)
{
    collab_server::ServerProcess server;
    // server.output() carries what the child process printed, shown when the start fails.
    ASSERT_TRUE(server.start(kServer, {"--address", kTestServerIp, "--data", data})) << server.output();

    Client client;
    ASSERT_TRUE(client.host.start());
    ASSERT_NE(client.host.getEventConnection(), nullptr);
    EXPECT_TRUE(log->has(std::string("ClientHost: trying to connect to '") + kTestServerIp + ":40000' ..."));
    EXPECT_TRUE(log->has("ClientHost: client started."));

    // The three registrations trace the answers: 1 for a new account, -1 when the name is taken,
    // -2 when the email is taken.
    EXPECT_EQ(client.registerAccount("张三", "zhang@example.org", "密码一"), 1);
    EXPECT_TRUE(log->has("ClientHost: client (running) received event (95)."));
    EXPECT_EQ(client.registerAccount("张三", "other@example.org", "x"), -1);
    EXPECT_EQ(client.registerAccount("李四", "zhang@example.org", "x"), -2);

    // The login answers: -1 for a wrong password, 1 when logged in, and 0 when the same account is
    // already logged in.
    EXPECT_EQ(client.logIn("张三", "wrong"), -1);
    EXPECT_EQ(client.logIn("张三", "密码一"), 1);
    EXPECT_TRUE(log->has("ClientHost: client (running) received event (93)."));
    EXPECT_EQ(client.logIn("张三", "密码一"), 0);

    int one = 1;
    // sendLogIn refuses a password with an empty user name by returning false, so no result is
    // awaited.
    EXPECT_FALSE(collab::sendLogIn("", *client.service, "secret", &one)) << "a password needs a user name";
    EXPECT_TRUE(collab::sendLogOut(*client.service));
    // After the logout, the same login is answered 1 again instead of 0.
    EXPECT_EQ(client.logIn("张三", "密码一"), 1);
    // The recorder sees only this process's logger, that is the host's lines; the server child
    // writes to its own output.
    EXPECT_FALSE(log->mentions("密码一")) << "no password is logged";

    client.host.stop();
    // stop returns a wait status, decoded with WIFEXITED and WEXITSTATUS; a clean run exits with 0
    // and prints "stopped".
    int status = server.stop();
    ASSERT_TRUE(WIFEXITED(status)) << server.output();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(server.output().find("stopped"), std::string::npos);
}

TEST_F(Loopback, DroppedConnectionLogsOut)
{
    collab_server::ServerProcess server;
    ASSERT_TRUE(server.start(kServer, {"--address", kTestServerIp, "--data", data})) << server.output();
    {
        Client first;
        ASSERT_TRUE(first.host.start());
        ASSERT_EQ(first.registerAccount("wang", "wang@example.org", "pw"), 1);
        ASSERT_EQ(first.logIn("wang", "pw"), 1);
        // The host stops without sending a logout, so the server must notice the closed connection
        // and end the session itself.
        first.host.stop(); // no logout sent
    }
    Client second;
    ASSERT_TRUE(second.host.start());
    int result = 0;
    // Until the server sees the drop, a login is still answered 0. The loop retries up to 50
    // times, 100 ms apart, and stops at the first 1.
    for (int attempt = 0; attempt < 50 && result != 1; ++attempt) {
        result = second.logIn("wang", "pw");
        if (result != 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(result, 1);
}

TEST_F(Loopback, NoServerFailsTheStartWithinTheBound)
{
    INetClientHost host(NetConnectSetting::forIp(kTestServerIp));
    // The start is bounded at 2000 ms and the check allows 3000 ms, so a start that ignores its
    // bound fails the test.
    host.setStartTimeout(2000);
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(host.start());
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_LT(elapsed, std::chrono::milliseconds(3000));
    EXPECT_EQ(host.getEventConnection(), nullptr);
    EXPECT_FALSE(host.running());
    EXPECT_TRUE(log->has("ClientHost: client could not connect to server. destroying connection object."));
}

TEST_F(Loopback, SecondServerOnTheSamePortsRefusesToStart)
{
    collab_server::ServerProcess first, second;
    ASSERT_TRUE(first.start(kServer, {"--address", kTestServerIp, "--data", data}));
    // The second process uses the same address and data folder as the first, which is still
    // running, and its start is expected to fail.
    EXPECT_FALSE(second.start(kServer, {"--address", kTestServerIp, "--data", data}, 3000, true));
}

// Connections that never log in: the 17th from one address is refused at
// once, the others are dropped after the login window, and a client that
// logs in meanwhile is answered and kept.
TEST_F(Loopback, IdleConnectionsAreLimitedAndDroppedWhileALoginIsServed)
{
    // Here the server runs in this process with a 1500 ms login window, so its guard can be
    // inspected directly.
    collab_server::AccountStore accounts;
    ASSERT_TRUE(accounts.open(data + "/accounts.sqlite"));
    collab_server::GuardLimits limits;
    limits.loginWithin = std::chrono::milliseconds(1500);
    collab_server::CollabServer server(kTestServerIp, limits);
    server.addService(std::make_shared<collab_server::LogInServerService>(server, accounts), "");
    ASSERT_TRUE(server.start()) << server.lastError();

    std::vector<std::unique_ptr<collab_server::IdleConnection>> idle;
    // All 17 connections come from 127.0.0.3. Each is polled up to 100 times for 10 ms until it is
    // connected or dropped, because the 17th may be closed at once.
    for (int i = 0; i < 17; ++i) {
        idle.push_back(std::make_unique<collab_server::IdleConnection>("127.0.0.3", kTestServerIp, 40000));
        for (int n = 0; n < 100 && !idle.back()->connected() && !idle.back()->dropped(); ++n)
            idle.back()->poll(10);
        ASSERT_TRUE(idle.back()->connected() || idle.back()->dropped()) << i;
    }
    // Polls every idle connection in turn for ms milliseconds, so each one notices when the server
    // closes it.
    auto pollAll = [&](int ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until)
            for (auto& c : idle)
                c->poll(1);
    };
    // 500 ms is well inside the 1500 ms window, so only the 17th has been dropped by now.
    pollAll(500);
    EXPECT_TRUE(idle[16]->dropped()) << "the 17th from one address";
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(idle[i]->dropped()) << i;

    // A client from another source address (127.0.0.1) is not held up by them.
    Client client;
    ASSERT_TRUE(client.host.start());
    ASSERT_EQ(client.registerAccount("zhao", "zhao@example.org", "pw"), 1);
    ASSERT_EQ(client.logIn("zhao", "pw"), 1);

    // Another 2500 ms brings the idle connections to about 3 s, past the window, while the
    // logged-in client has to stay connected.
    pollAll(2500);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(idle[i]->dropped()) << i << " outlived the login window";
    EXPECT_TRUE(client.host.connected()) << "the logged-in client stays";
    EXPECT_EQ(client.logIn("zhao", "pw"), 0) << "and is still answered";
    // pending() counts the connections the guard is still waiting on. With the idle ones dropped
    // and the client logged in, none remain.
    EXPECT_EQ(server.guard().pending(), 0u);
    client.host.stop();
    server.stop();
}

// A login with a huge password for an existing name is refused before any
// hashing: meanwhile another client's events and login are answered at once.
TEST_F(Loopback, HugePasswordsHoldUpNobody)
{
    collab_server::ServerProcess server;
    ASSERT_TRUE(server.start(kServer, {"--address", kTestServerIp, "--data", data})) << server.output();
    RawClient bystander("127.0.0.4");
    // "victim" is registered first, so the huge-password logins below name an existing account.
    ASSERT_EQ(bystander.registerAccount(account("victim", "pw")), 1);

    RawClient attacker("127.0.0.3");
    // Four logins, each with a 1 MiB password, are sent without waiting for their answers.
    for (int i = 0; i < 4; ++i)
        attacker.c.send(collab::c2sEvtLogInMsg("victim", std::string(1u << 20, 'p'), 1, 1));
    long slowest = 0;
    // An empty registration record is answered -3, so its round trip measures how long an event
    // waits in the server while those logins are handled.
    collab::UserRegInfo invalid;
    for (int i = 0; i < 20; ++i) {
        auto t = Clock::now();
        bystander.c.send(collab::c2sEvtUserRegMsg(invalid));
        EXPECT_EQ(bystander.c.nextResult(collab::kRegisterReply, 30000), -3);
        // The other connection is polled each round so that its incoming answers are read.
        attacker.c.poll(0);
        slowest = std::max(slowest, msSince(t));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_LT(slowest, 2000) << "an event waited behind the hashing of a huge password";
    // Each of the four huge-password logins is still answered, with -1.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(attacker.c.nextResult(collab::kLogInReply, 10000), -1) << i;
    const auto t = Clock::now();
    EXPECT_EQ(bystander.logIn("victim", "pw"), 1);
    EXPECT_LT(msSince(t), 2000);
}

// Oversized registration fields are refused with -3 and nothing is stored,
// however large the packet.
TEST_F(Loopback, OversizedRegistrationsStoreNothing)
{
    collab_server::ServerProcess server;
    ASSERT_TRUE(server.start(kServer, {"--address", kTestServerIp, "--data", data})) << server.output();
    RawClient client("127.0.0.3");
    auto withProfile = account("profiled", "pw");
    // A 15 MiB profile, a 1 MiB password and a 256-byte street address are each answered -3 below;
    // the 30 s wait leaves time for the large packets.
    withProfile.companyProfile = std::string(15u << 20, 'x');
    auto withPassword = account("longpw", "pw");
    withPassword.password = std::string(1u << 20, 'p');
    auto withStreet = account("street", "pw");
    withStreet.streetAddress = std::string(256, 's');
    for (const auto& info : {withProfile, withPassword, withStreet})
        EXPECT_EQ(client.registerAccount(info, 30000), -3) << info.userName;
    // A -1 here shows that the first refused record left no account behind.
    EXPECT_EQ(client.logIn("profiled", "pw"), -1);
    // The server is stopped first, so the file sizes are read after it is done with the database.
    server.stop();
    std::uintmax_t bytes = 0;
    // Only the regular files directly in the data folder are summed. A total under 1 MiB means
    // none of the oversized fields was written.
    for (const auto& f : std::filesystem::directory_iterator(data))
        if (f.is_regular_file())
            bytes += f.file_size();
    EXPECT_LT(bytes, 1u << 20) << "accounts.sqlite and its journal";
}

// Wrong passwords from one address hold that address back (answered -1 at
// once, even for the right password) while the right password from another
// address logs in at once; accounts per address and hour are limited too.
TEST_F(Loopback, ThrottlesHoldBackOneAddressOnly)
{
    collab_server::ServerProcess server;
    ASSERT_TRUE(server.start(kServer, {"--address", kTestServerIp, "--data", data, "--accounts-per-hour", "3",
                                       "--login-delay-ms", "60000"}))
        << server.output();
    RawClient attacker("127.0.0.3"), user("127.0.0.4");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(attacker.registerAccount(account("made" + std::to_string(i), "pw")), 1);
    EXPECT_EQ(attacker.registerAccount(account("made3", "pw")), -3) << "the fourth account within the hour";
    EXPECT_EQ(user.registerAccount(account("real", "secret")), 1);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(attacker.logIn("real", "guess" + std::to_string(i)), -1);
    auto t = Clock::now();
    EXPECT_EQ(attacker.logIn("real", "secret"), -1) << "held back";
    EXPECT_EQ(user.logIn("real", "secret"), 1) << "from another address";
    // Both logins together take under 5 s: the held address is refused without waiting, and the
    // other address is not held.
    EXPECT_LT(msSince(t), 5000);
}

// A stored hash of the former form logs in and is replaced by an Argon2id one.
TEST_F(Loopback, OldPasswordHashLogsInAndIsUpgraded)
{
    const std::string path = data + "/accounts.sqlite";
    {
        collab_server::AccountStore accounts;
        // Opening the store once creates the accounts table, which the raw insert below needs.
        ASSERT_TRUE(accounts.open(path));
    }
    const std::string salt = collab_server::PasswordHash::legacySalt();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The row is written directly with sqlite3, past AccountStore, using the former salt-and-hash
    // form and an empty email and email_key.
    const std::string insert = "INSERT INTO accounts (name, email, email_key, salt, hash) VALUES ('elder', '', '', '" +
                               salt + "', '" + collab_server::PasswordHash::legacyHash(salt, "旧密码") + "');";
    ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    collab_server::ServerProcess server;
    ASSERT_TRUE(server.start(kServer, {"--address", kTestServerIp, "--data", data})) << server.output();
    {
        RawClient client("127.0.0.3");
        EXPECT_EQ(client.logIn("elder", "旧密码"), 1);
    }
    // The store is reopened in this process only after the server has stopped.
    server.stop();
    collab_server::AccountStore accounts;
    ASSERT_TRUE(accounts.open(path));
    std::string storedSalt, hash;
    ASSERT_TRUE(accounts.credentials("elder", storedSalt, hash));
    // After the login the salt column is empty and the hash starts with $argon2id$. verify, given
    // the empty salt, still accepts the old password.
    EXPECT_EQ(storedSalt, "");
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_TRUE(collab_server::PasswordHash::verify(storedSalt, hash, "旧密码"));
}

// Requests sent back to back are answered in their order: the record sent
// right after a login (whose hashing runs elsewhere) is taken as logged in,
// and the query after it sees it.
TEST_F(Loopback, AnswersKeepTheOrderOfRequests)
{
    collab_server::ServerProcess server;
    ASSERT_TRUE(server.start(kServer, {"--address", kTestServerIp, "--data", data})) << server.output();
    RawClient client("127.0.0.3");
    collab::ModelProperty record;
    record.resourceName = "chair.mesh";
    record.caption = "椅子";
    // Four requests go out without waiting for any answer: a registration, a login, a property
    // record and a query for that record.
    client.c.send(collab::c2sEvtUserRegMsg(account("quick", "pw")));
    client.c.send(collab::c2sEvtLogInMsg("quick", scrambled("quick", "pw"), 1, 1));
    client.c.send(collab::c2sEvtModelPropertyMsg(record));
    client.c.send(collab::c2sEvtPropertyQueryMsg("chair.mesh"));
    std::vector<std::uint8_t> p;
    std::vector<int> order;
    // kClientList packets are skipped. The loop keeps the first three other kinds and leaves p
    // holding the third, which is decoded below.
    while (order.size() < 3 && client.c.next(p, 10000))
        if (p[0] != collab::kClientList) // the talk list a login brings
            order.push_back(p[0]);
    EXPECT_EQ(order, (std::vector<int>{collab::kRegisterReply, collab::kLogInReply, collab::kModelProperty}));
    collab::c2sEvtModelPropertyMsg answer;
    // The first byte is the packet kind, so the body is read from p.data() + 1.
    yake::net::BitReader r(p.data() + 1, p.size() - 1);
    ASSERT_TRUE(answer.unpack(r));
    // Code 1 and the caption "椅子" show that the record sent right after the login was stored.
    EXPECT_EQ(answer.code, 1);
    EXPECT_EQ(answer.record.caption, "椅子");
}

// A full table of connections that have not logged in shuts out no newcomer:
// while 8 addresses hold every pending slot on one port (16 connections each,
// each made again as soon as the server drops it), a client from another
// address connects, pairs its file connection and logs in at once; silent
// connections give way to it.
TEST_F(Loopback, AFullTableOfSilentConnectionsShutsOutNoNewcomer)
{
    collab_server::AccountStore accounts;
    accounts.setHashCost({1, 8u << 10});
    ASSERT_TRUE(accounts.open(data + "/accounts.sqlite"));
    collab_server::CollabServer server(kTestServerIp);
    server.setWorkers(2);
    server.addService(std::make_shared<collab_server::LogInServerService>(server, accounts), "");
    ASSERT_TRUE(server.start()) << server.lastError();
    // These are the guard's default limits. The check below requires pendingPerAddress * 8 ==
    // pendingTotal, so eight addresses fill the table exactly.
    const auto& limits = server.guard().limits();
    const std::size_t holders = 8;
    ASSERT_EQ(limits.pendingPerAddress * holders, limits.pendingTotal);

    struct Case {
        const char* port;
        bool files;
    };
    // The test runs twice: once filling the pending slots with event connections on 40000, once
    // with file connections on 40001.
    const Case cases[] = {{"event port", false}, {"file port", true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        const std::string name = "newcomer" + std::to_string(n++);
        {
            RawClient registering("127.0.0.4");
            ASSERT_EQ(registering.registerAccount(account(name, "pw")), 1);
        }
        std::atomic<bool> stop{false};
        // This thread keeps pendingTotal connections open and replaces any the server drops. It
        // checks for drops and replacements once per pass, with a 1 ms sleep between passes.
        std::thread hold([&] {
            std::vector<std::unique_ptr<IdleConnection>> events(c.files ? 0 : limits.pendingTotal);
            std::vector<std::unique_ptr<RawFileConnection>> files(c.files ? limits.pendingTotal : 0);
            auto source = [&](std::size_t i) { return "127.0.1." + std::to_string(1 + i % holders); };
            while (!stop) {
                for (std::size_t i = 0; i < events.size(); ++i) {
                    if (!events[i] || events[i]->dropped())
                        events[i] = std::make_unique<IdleConnection>(source(i), kTestServerIp, 40000);
                    events[i]->poll(0);
                }
                for (std::size_t i = 0; i < files.size(); ++i) {
                    if (!files[i] || files[i]->dropped())
                        files[i] = std::make_unique<RawFileConnection>(source(i), kTestServerIp, 40001,
                                                                       RawFileConnection::Connect::Start);
                    // Zero waits keep each pass from blocking, so a dropped connection is replaced
                    // on the next pass.
                    files[i]->waitUntilConnected(0);
                    files[i]->poll(0);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        auto full = Clock::now() + std::chrono::seconds(20);
        // Waits up to 20 s for the holders to fill every pending slot.
        while (server.guard().pending() < limits.pendingTotal && Clock::now() < full)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(server.guard().pending(), limits.pendingTotal) << "the table is held full";

        const auto t = Clock::now();
        IdleConnection newcomer("127.0.0.4", kTestServerIp, 40000);
        ASSERT_TRUE(newcomer.waitUntilConnected(5000));
        RawFileConnection files("127.0.0.4", kTestServerIp, 40001, RawFileConnection::Connect::Start);
        ASSERT_TRUE(files.waitUntilConnected(5000));
        ASSERT_TRUE(files.pairWith(newcomer, 5000)) << "dropped: " << newcomer.dropped();
        EXPECT_EQ(newcomer.logIn(name, "pw", 5000), 1);
        EXPECT_LT(msSince(t), 5000);

        // Logged in, both of its connections stay while the others are renewed.
        const auto settled = Clock::now() + std::chrono::seconds(5);
        while (server.guard().pendingFrom("127.0.0.4") > 0 && Clock::now() < settled)
            newcomer.poll(10);
        EXPECT_EQ(server.guard().pendingFrom("127.0.0.4"), 0u);
        // The newcomer is polled for another 200 ms while the holders keep churning; after that,
        // both of its connections must still be open.
        newcomer.poll(200);
        files.poll(0);
        EXPECT_FALSE(newcomer.dropped());
        EXPECT_FALSE(files.dropped());
        // The thread is stopped and joined inside the loop, so its connections are gone before the
        // next case starts.
        stop = true;
        hold.join();
    }
    server.stop();
}

// A file connection that presents no pairing token is closed once the
// pairing window has passed, table full or not.
TEST_F(Loopback, UnpairedFileConnectionsAreClosedAfterThePairingWindow)
{
    collab_server::GuardLimits limits;
    // A 400 ms pairing window. The drop must come no earlier than 300 ms after the connection is
    // made, which rules out an immediate close.
    limits.pairWithin = std::chrono::milliseconds(400);
    collab_server::CollabServer server(kTestServerIp, limits);
    ASSERT_TRUE(server.start()) << server.lastError();
    RawFileConnection silent("127.0.0.3", kTestServerIp, 40001, RawFileConnection::Connect::Start);
    ASSERT_TRUE(silent.waitUntilConnected(5000));
    const auto t = Clock::now();
    while (!silent.dropped() && msSince(t) < 5000)
        silent.poll(10);
    EXPECT_TRUE(silent.dropped());
    EXPECT_GE(msSince(t), 300);
    // The server lets go of its slot just after closing it.
    const auto released = Clock::now() + std::chrono::seconds(5);
    // The release of the slot is awaited separately, for up to 5 s.
    while (server.guard().pending() > 0 && Clock::now() < released)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.guard().pending(), 0u);
    server.stop();
}

// Unknown events before any login, as fast as they go for 2 s, from
// connections that come back when dropped, write a bounded log: the first
// lines of each kind, then a count; another address's lines are written whole.
TEST_F(Loopback, APreLoginFloodWritesABoundedLog)
{
    const std::string log = data + "/server.log";
    collab_server::ServerProcess server;
    // The server's log goes to this file, which is read back after the stop.
    server.setLogFile(log);
    // --log-interval-ms 1000 sets the limiter's interval, so the 2 s flood spans about two
    // intervals.
    ASSERT_TRUE(server.start(kServer, {"--address", kTestServerIp, "--data", data, "--log-interval-ms", "1000"}))
        << server.output();
    // A five-byte packet whose first byte, 200, is the kind; the test treats that kind as unknown
    // to the server.
    const std::vector<std::uint8_t> unknown{200, 1, 2, 3, 4};
    std::vector<std::unique_ptr<IdleConnection>> flood(4);
    std::size_t sent = 0;
    const auto t = Clock::now();
    while (msSince(t) < 2000) {
        for (auto& c : flood) {
            if (!c || c->dropped())
                c = std::make_unique<IdleConnection>("127.0.0.3", kTestServerIp, 40000);
            c->poll(0);
            // Up to 64 sends per connection per pass, and only while fewer than 512 bytes are
            // queued, so this process never builds up a large backlog.
            for (int i = 0; i < 64 && c->connected() && c->unsent() < 512; ++i)
                sent += c->send(unknown) ? 1 : 0;
        }
    }
    for (auto& c : flood) // what was sent arrives before the server stops
        for (int i = 0; i < 100 && c && c->connected() && c->unsent() > 0; ++i)
            c->poll(10);
    // At least 1000 events must have gone out for the suppression to have something to count.
    ASSERT_GE(sent, 1000u);
    RawClient witness("127.0.0.4");
    EXPECT_EQ(witness.registerAccount(account("witness", "pw")), 1);
    ASSERT_EQ(server.stop(), 0);

    std::string text, why;
    ASSERT_TRUE(win::readWholeFile(log, text, why)) << why;
    // The log must stay under 512 KiB however many events were sent; the suppressed lines appear
    // only as a count in the notice checked next.
    EXPECT_LT(text.size(), 512u << 10) << sent << " unknown events";
    EXPECT_NE(text.find("more like this from 127.0.0.3 suppressed"), std::string::npos);
    EXPECT_NE(text.find("registration of 'witness' from 127.0.0.4: 1"), std::string::npos) << text.substr(0, 2000);
}
