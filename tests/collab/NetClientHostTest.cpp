// The host's address rules, its refusal to start without a usable
// configuration, and the login service's reply handling after the hand-over.
#include <gtest/gtest.h>

#include "collab/ILogInNetService.h"
#include "collab/INetClientHost.h"
#include "collab/LogInMessages.h"
#include "collab/TransferFolders.h"

using collab::INetClientHost;
using collab::NetConnectSetting;

// From a bare dotted IPv4 address, addressesFrom derives the server address on port 40000 and the
// file address on port 40001. An address with a port, an empty one, a host name, three parts, an
// octet of 256 or a leading space all fail with error text containing IpPort.
TEST(NetClientHost, AddressesFromTheSetting)
{
    struct Case {
        NetConnectSetting setting;
        std::string server, file, errorPart;
    };
    const Case cases[] = {
        {NetConnectSetting::forIp("127.0.0.1"), "127.0.0.1:40000", "127.0.0.1:40001", ""},
        {NetConnectSetting::forIp("192.168.10.200"), "192.168.10.200:40000", "192.168.10.200:40001", ""},
        {NetConnectSetting::forIp("127.0.0.1:40000"), "", "", "IpPort"},
        {NetConnectSetting::forIp(""), "", "", "IpPort"},
        {NetConnectSetting::forIp("localhost"), "", "", "IpPort"},
        {NetConnectSetting::forIp("10.0.0"), "", "", "IpPort"},
        {NetConnectSetting::forIp("256.0.0.1"), "", "", "IpPort"},
        {NetConnectSetting::forIp(" 127.0.0.1"), "", "", "IpPort"},
        {NetConnectSetting{false, false, ""}, "", "", "NetConnectSet"},
        {NetConnectSetting{true, false, ""}, "", "", "Setting"},
    };
    for (const Case& c : cases) {
        yake::net::Address server, file;
        std::string error;
        bool ok = INetClientHost::addressesFrom(c.setting, server, file, error);
        // Failing cases are identified by the ipPort they were built from.
        EXPECT_EQ(ok, c.errorPart.empty()) << c.setting.ipPort;
        if (ok) {
            EXPECT_EQ(server.toString(), c.server);
            EXPECT_EQ(file.toString(), c.file);
        } else {
            // Only a key word of the error is checked, so the surrounding wording can change.
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
    }
}

TEST(NetClientHost, UnusableSettingFailsTheStartAtOnce)
{
    // The setting is already judged when the host is constructed: configError names IpPort before
    // start is called, and start then fails without running or creating an event connection.
    INetClientHost host(NetConnectSetting{true, true, "127.0.0.1:40000"});
    EXPECT_NE(host.configError().find("IpPort"), std::string::npos);
    EXPECT_FALSE(host.start());
    EXPECT_FALSE(host.running());
    EXPECT_EQ(host.getEventConnection(), nullptr);
}

TEST(NetClientHost, ServiceWithoutConnectionSendsNothing)
{
    // The host is never started, so the service it hands to has no connection and each send below
    // must return false.
    INetClientHost host(NetConnectSetting::forIp("127.0.0.1"));
    auto service = std::make_shared<collab::ILogInNetService>();
    service->start(host);
    int one = 1;
    collab::UserRegInfo info;
    info.userName = "u";
    info.password = "typed";
    EXPECT_FALSE(collab::sendLogIn("u", *service, "pw", &one));
    EXPECT_FALSE(collab::sendLogOut(*service));
    EXPECT_FALSE(collab::sendUserRegister(info, *service));
    // The refused registration leaves the caller's password as typed.
    EXPECT_EQ(info.password, "typed");
}

TEST(NetClientHost, RepliesRaiseExactlyOneSignal)
{
    INetClientHost host(NetConnectSetting::forIp("127.0.0.1"));
    collab::ILogInNetService service;
    service.start(host);
    std::vector<std::string> raised;
    // Each reply must raise exactly one of these four signals. Result 1 means success, and any
    // other value, including 0 and 7, goes to the failure signal with that code.
    service.connectLogInOk([&] { raised.push_back("login ok"); });
    service.connectLogInFailed([&](int code) { raised.push_back("login refused " + std::to_string(code)); });
    service.connectRegisterOk([&] { raised.push_back("register ok"); });
    service.connectRegisterFailed([&](int code) { raised.push_back("register refused " + std::to_string(code)); });

    struct Case {
        int id, result;
        std::string expected;
    };
    const Case cases[] = {
        {93, 1, "login ok"},         {93, -1, "login refused -1"},   {93, 0, "login refused 0"},
        {93, -2, "login refused -2"}, {95, 1, "register ok"},        {95, -1, "register refused -1"},
        {95, -2, "register refused -2"}, {95, 7, "register refused 7"},
    };
    for (const Case& c : cases) {
        raised.clear();
        std::shared_ptr<yake::net::NetEvent> e;
        if (c.id == 93)
            e = std::make_shared<collab::s2cEvtLogInMsg>(c.result);
        else
            e = std::make_shared<collab::s2cEvtUserRegMsg>(c.result);
        // Replies go straight into the host's dispatch, with no network involved.
        host.dispatchNetEvent(e, 3, 0);
        EXPECT_EQ(raised, std::vector<std::string>{c.expected});
    }

    // Once stopped, the service no longer reacts to dispatched replies, so even a login success
    // raises nothing.
    service.stop();
    raised.clear();
    host.dispatchNetEvent(std::make_shared<collab::s2cEvtLogInMsg>(1), 3, 0);
    EXPECT_TRUE(raised.empty());
}

TEST(TransferFolders, OnlyResourceContentFoldersBelowTheWorkingFolder)
{
    using collab::TransferFolders;
    const std::string root = "/tmp/nestiva_work";
    const std::map<std::string, TransferFolders::Folder> table = {
        {"mesh", {1, root + "/mesh/"}},
        {"compressResource", {2, root + "/compress/"}},
        {"texture", {3, root + "/./"}}, // the working folder itself
        {"library", {4, root + "/"}},
        {"plan", {5, root + "/plan/"}},
        {"scene", {6, ""}},
    };
    // Only mesh and compressResource are kept, keyed by their numbers. Texture and library resolve
    // to the working folder itself, plan is left out although it lies below the root, and scene
    // has an empty path.
    auto folders = TransferFolders::fromFolderTable(table, root + "/");
    EXPECT_EQ(folders, (std::map<int, std::string>{{1, root + "/mesh/"}, {2, root + "/compress/"}}));
}
