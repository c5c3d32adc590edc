// net_roundtrip: starts nestiva_collab_server on 127.0.0.1 (ports 40000/40001),
// then times 1,000 login round trips (login, answer 93, logout) and 10,000
// small events of scene-message size through it, and prints both rates.
//   net_roundtrip [path/to/nestiva_collab_server]

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "collab/ILogInNetService.h"
#include "collab/INetClientHost.h"
#include "collab/LogInMessages.h"
#include "platform/corelane/logger.h"
#include "tools/collab_server/ServerProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

// Looks for the server in the directory of argv[0]: "bin/net_roundtrip" gives
// "bin/nestiva_collab_server", and a bare name gives "./nestiva_collab_server".
std::string serverBesideMe(const char* argv0)
{
    std::string self = argv0;
    auto slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/nestiva_collab_server";
}

struct Client {
    collab::INetClientHost host{collab::NetConnectSetting::forIp("127.0.0.1")};
    std::shared_ptr<collab::ILogInNetService> service = std::make_shared<collab::ILogInNetService>();
    // wait() returns this value. Before the first answer it is 999; after a timeout it is whatever
    // code came last.
    int last = 999;
    bool answered = false;

    // Routes all four outcomes into answer(): each success records 1, each failure records the
    // server's code.
    Client()
    {
        collab::addNetService(host, service, "");
        service->connectLogInOk([this] { answer(1); });
        service->connectLogInFailed([this](int c) { answer(c); });
        service->connectRegisterOk([this] { answer(1); });
        service->connectRegisterFailed([this](int c) { answer(c); });
    }
    void answer(int code)
    {
        last = code;
        answered = true;
    }
    // Polls for up to 10 s, draining handed-over events between checks and yielding when no answer
    // has come. answered is cleared on return, so every wait needs a fresh answer.
    int wait()
    {
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!answered && Clock::now() < deadline) {
            host.drainHandedOver();
            if (!answered)
                std::this_thread::yield();
        }
        answered = false;
        return last;
    }
    void send(const yake::net::NetEvent& e)
    {
        // Every event goes out on channel 3. The ordering main relies on for its final login
        // applies to this channel.
        host.getEventConnection()->sendEvent(e, yake::net::SendOptions().setChannel(3));
    }
};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    std::string program = argc > 1 ? argv[1] : serverBesideMe(argv[0]);
    char tmpl[] = "/tmp/nestiva_bench_XXXXXX";
    std::string data = mkdtemp(tmpl);
    // Only warnings and above are logged, so log output stays out of the timed loops.
    yake::logging::logger::instance().setThreshold(yake::logging::level_warning);

    collab_server::ServerProcess server;
    if (!server.start(program, {"--address", "127.0.0.1", "--data", data}, 10000, true)) {
        // server.output() is printed to show why the start failed.
        std::cerr << "net_roundtrip: the server did not start (" << program << ")\n" << server.output();
        return 1;
    }
    Client client;
    if (!client.host.start()) {
        std::cerr << "net_roundtrip: cannot connect to the server\n";
        return 1;
    }
    collab::UserRegInfo info;
    info.userName = "bench";
    info.email = "bench@example.org";
    info.password = "bench-password";
    // A successful registration must come first, because every login below uses this account.
    collab::sendUserRegister(info, *client.service);
    if (client.wait() != 1) {
        std::cerr << "net_roundtrip: registration refused\n";
        return 1;
    }

    const int kLogIns = 1000;
    int one = 1;
    auto t0 = Clock::now();
    // Each round trip is a login, waiting for its answer, and then a logout that gets no answer.
    // Only the login is waited on.
    for (int i = 0; i < kLogIns; ++i) {
        collab::sendLogIn("bench", *client.service, "bench-password", &one);
        if (client.wait() != 1) {
            std::cerr << "net_roundtrip: login " << i << " refused\n";
            return 1;
        }
        client.send(collab::c2sEvtLogInMsg("", "", 0, 0)); // logout; no answer
    }
    double loginSeconds = seconds(Clock::now() - t0);

    // Scene-sized events: a logout carrying a 24-byte name is about 40 bytes, like
    // a model move. The server handles each; a final login answers after all of
    // them, the channel being ordered.
    const int kEvents = 10000;
    collab::c2sEvtLogInMsg small("model_0000000000000000001", "", 0, 0);
    auto t1 = Clock::now();
    for (int i = 0; i < kEvents; ++i)
        client.send(small);
    collab::sendLogIn("bench", *client.service, "bench-password", &one);
    if (client.wait() != 1) {
        std::cerr << "net_roundtrip: the final login was refused\n";
        return 1;
    }
    double eventSeconds = seconds(Clock::now() - t1);

    collab::sendLogOut(*client.service);
    // The client is stopped before the server, and the data directory is removed last.
    client.host.stop();
    server.stop();
    std::filesystem::remove_all(data);

    // Rates are truncated to whole numbers: 1,000 in 0.8 s prints 1250.
    std::cout << "login round trips: " << kLogIns << " in " << loginSeconds << " s, "
              << static_cast<long>(kLogIns / loginSeconds) << " round trips/s\n";
    std::cout << "small events: " << kEvents << " in " << eventSeconds << " s, "
              << static_cast<long>(kEvents / eventSeconds) << " events/s\n";
    return 0;
}
