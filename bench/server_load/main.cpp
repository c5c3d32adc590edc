// server_load: starts nestiva_collab_server on 127.0.0.4, registers and logs
// in 256 clients, logs them all out and in again at the same moment (the
// server hashes each password at its default cost), then has each send 100 small events (a
// registration the server answers at once as invalid) while 200 idle
// connections from 127.0.1.1-20 come and go without logging in. Prints
//   clients N events E lost L p99 T ms
// (L: events without an answer; T: the 99th percentile of the round trip),
// then how many clients were still logged in, what happened to the idle
// connections, how long the simultaneous logins took and the server's peak RSS.
//   server_load [CLIENTS [EVENTS [path/to/nestiva_collab_server]]]

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "collab/ILogInNetService.h"
#include "collab/INetClientHost.h"
#include "collab/LogInMessages.h"
#include "platform/corelane/logger.h"
#include "tools/collab_server/IdleConnection.h"
#include "tools/collab_server/ServerProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
const char* const kServerIp = "127.0.0.4";

std::string serverBesideMe(const char* argv0)
{
    std::string self = argv0;
    auto slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/nestiva_collab_server";
}

struct Client {
    collab::INetClientHost host{collab::NetConnectSetting::forIp(kServerIp)};
    std::shared_ptr<collab::ILogInNetService> service = std::make_shared<collab::ILogInNetService>();
    std::deque<Clock::time_point> waiting; // send times of unanswered events
    std::vector<double>* latencies = nullptr;
    int last = 999;
    bool answered = false;

    Client()
    {
        collab::addNetService(host, service, "");
        service->connectLogInOk([this] { answer(1); });
        service->connectLogInFailed([this](int c) { answer(c); });
        service->connectRegisterOk([this] { answer(1); });
        service->connectRegisterFailed([this](int c) {
            if (c == -3 && !waiting.empty()) { // an event's answer
                latencies->push_back(std::chrono::duration<double, std::milli>(Clock::now() - waiting.front()).count());
                waiting.pop_front();
                return;
            }
            answer(c);
        });
    }
    void answer(int code)
    {
        last = code;
        answered = true;
    }
    int wait()
    {
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!answered && Clock::now() < deadline) {
            host.drainHandedOver();
            if (!answered)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        answered = false;
        return last;
    }
    void sendEvent()
    {
        collab::UserRegInfo invalid; // no name: answered -3 without any work
        waiting.push_back(Clock::now());
        host.getEventConnection()->sendEvent(collab::c2sEvtUserRegMsg(invalid),
                                             yake::net::SendOptions().setChannel(3));
    }
};

// Idle connections that open, wait without logging in, and leave (or are
// dropped), from 20 source addresses, until told to stop.
struct IdleFlood {
    std::atomic<bool> stop{false};
    std::atomic<long> opened{0}, refused{0}, closed{0};
    std::thread thread;

    void run(int count)
    {
        std::mt19937 random(7);
        struct Slot {
            std::unique_ptr<collab_server::IdleConnection> c;
            Clock::time_point until;
        };
        std::vector<Slot> slots(static_cast<std::size_t>(count));
        auto open = [&](std::size_t i) {
            const std::string source = "127.0.1." + std::to_string(1 + i % 20);
            slots[i].c = std::make_unique<collab_server::IdleConnection>(source, kServerIp, 40000);
            slots[i].until = Clock::now() + std::chrono::milliseconds(200 + random() % 3000);
            ++opened;
        };
        for (std::size_t i = 0; i < slots.size(); ++i)
            open(i);
        while (!stop) {
            for (std::size_t i = 0; i < slots.size(); ++i) {
                Slot& s = slots[i];
                s.c->poll(0);
                if (s.c->dropped()) {
                    ++refused;
                    open(i);
                } else if (Clock::now() >= s.until) {
                    ++closed;
                    open(i);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int clients = argc > 1 ? std::atoi(argv[1]) : 256;
    const int events = argc > 2 ? std::atoi(argv[2]) : 100;
    std::string program = argc > 3 ? argv[3] : serverBesideMe(argv[0]);
    char tmpl[] = "/tmp/nestiva_load_XXXXXX";
    std::string data = mkdtemp(tmpl);
    yake::logging::logger::instance().setThreshold(yake::logging::level_warning);

    collab_server::ServerProcess server;
    // All clients register from one address: the account limit per address is lifted.
    if (!server.start(program, {"--address", kServerIp, "--data", data, "--accounts-per-hour", "1000000"}, 10000,
                      true)) {
        std::cerr << "server_load: the server did not start (" << program << ")\n" << server.output();
        return 1;
    }

    std::vector<double> latencies;
    std::vector<std::unique_ptr<Client>> all;
    for (int i = 0; i < clients; ++i) {
        auto c = std::make_unique<Client>();
        c->latencies = &latencies;
        if (!c->host.start()) {
            std::cerr << "server_load: client " << i << " cannot connect\n";
            return 1;
        }
        collab::UserRegInfo info;
        info.userName = "load" + std::to_string(i);
        info.password = "pw" + std::to_string(i);
        collab::sendUserRegister(info, *c->service);
        int one = 1;
        if (c->wait() != 1 || !collab::sendLogIn(info.userName, *c->service, "pw" + std::to_string(i), &one) ||
            c->wait() != 1) {
            std::cerr << "server_load: client " << i << " could not register and log in\n";
            return 1;
        }
        all.push_back(std::move(c));
    }
    // Every client logs out and in again at the same moment (a logged-out
    // connection is pending: it must log in within the login window).
    const auto loginStart = Clock::now();
    for (std::size_t i = 0; i < all.size(); ++i) {
        int one = 1;
        collab::sendLogOut(*all[i]->service);
        collab::sendLogIn("load" + std::to_string(i), *all[i]->service, "pw" + std::to_string(i), &one);
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i]->wait() != 1) {
            std::cerr << "server_load: client " << i << " could not log in\n";
            return 1;
        }
    const double loginSeconds = std::chrono::duration<double>(Clock::now() - loginStart).count();

    IdleFlood flood;
    flood.thread = std::thread([&] { flood.run(200); });
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const auto t0 = Clock::now();
    for (int round = 0; round < events; ++round) {
        for (auto& c : all)
            c->sendEvent();
        for (auto& c : all)
            c->host.drainHandedOver();
    }
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    auto pending = [&] {
        std::size_t n = 0;
        for (auto& c : all)
            n += c->waiting.size();
        return n;
    };
    while (pending() > 0 && Clock::now() < deadline) {
        for (auto& c : all)
            c->host.drainHandedOver();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();

    // Every client is still logged in: a second login is answered 0.
    int stillIn = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        int one = 1;
        collab::sendLogIn("load" + std::to_string(i), *all[i]->service, "pw" + std::to_string(i), &one);
        stillIn += all[i]->wait() == 0 ? 1 : 0;
    }
    flood.stop = true;
    flood.thread.join();

    const long sent = static_cast<long>(clients) * events;
    const long lost = static_cast<long>(pending());
    std::sort(latencies.begin(), latencies.end());
    const double p99 = latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    std::cout << "clients " << clients << " events " << sent << " lost " << lost << " p99 "
              << static_cast<long>(p99 + 0.5) << " ms\n";
    std::cout << "still logged in " << stillIn << " of " << clients << "; events took " << seconds << " s\n";
    std::cout << "idle connections opened " << flood.opened << ", closed by themselves " << flood.closed
              << ", dropped by the server " << flood.refused << "\n";

    for (auto& c : all)
        c->host.stop();
    server.stop();
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::cout << "logins at once " << clients << " answered in " << loginSeconds << " s; server peak RSS "
              << (usage.ru_maxrss + 512) / 1024 << " MB\n";
    std::filesystem::remove_all(data);
    return lost == 0 && stillIn == clients ? 0 : 1;
}
