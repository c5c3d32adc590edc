// collab_edit: how fast a drag reaches the other users of a shared scene.
// Starts nestiva_collab_server; for 1, 10 and 50 watching users (each with its
// own connection host and the real services, I3DSceneNet over a plain scene)
// plus one user who holds a model's lock and sends its moves (44), times every
// relayed move (50) from the send to its receipt at each watcher, on the
// watcher's own thread after the hand-over, as the program receives it. At
// most 8 moves per watcher are in flight. The same run times a bare relay
// over the same network layer (a child process that sends every packet it
// gets to all other peers) with as many plain packet connections and packets
// of the same size. Prints per size
//   clients N: p50 A ms p99 B ms deliveries/s D; relay p50 E ms p99 F ms deliveries/s G; ratio R
// (R = B / F), then the load average.
//   collab_edit [--address IP] [--server PATH] [--moves N]

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "collab/SceneMessages.h"
#include "platform/corelane/logger.h"
#include "platform/corelane/net/Net.h"
#include "platform/corelane/net/NetEventConnection.h"
#include "tools/collab_server/ServerProcess.h"
#include "tools/collab_soak/SoakClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using collab_soak::SoakClient;
using yake::net::IPacketConnection;
using yake::net::PeerId;

const std::uint16_t kRelayPort = 40010;
const int kWindow = 8; // moves in flight per watcher
const int kWarmUp = 200;

std::string serverBesideMe(const char* argv0)
{
    std::string self = argv0;
    auto slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/nestiva_collab_server";
}

// The bare relay: every packet goes on to every other connected peer.
[[noreturn]] void runRelay(const std::string& ip)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    yake::logging::logger::instance().setThreshold(yake::logging::level_warning);
    auto server = yake::net::createServerPacketConnection();
    auto peers = std::make_shared<std::set<PeerId>>(); // network thread only
    IPacketConnection* raw = server.get();
    server->setPeerHandlers([peers](PeerId p) { peers->insert(p); }, [peers](PeerId p) { peers->erase(p); });
    server->setPacketHandler([peers, raw](PeerId from, yake::net::ChannelId channel, IPacketConnection::Bytes& b) {
        for (PeerId p : *peers)
            if (p != from)
                raw->send(p, channel, b, true);
    });
    if (!server->listen(yake::net::Address(ip, kRelayPort), 256)) {
        std::cerr << "collab_edit: the relay cannot listen on " << ip << ":" << kRelayPort << '\n';
        _exit(1);
    }
    std::cout << "relay listening" << std::endl;
    int signal = 0;
    sigwait(&stop, &signal);
    server->stop();
    yake::net::shutdown();
    _exit(0);
}

struct Figures {
    double p50 = 0, p99 = 0, rate = 0;
    long lost = 0;
};

/// Sends `moves` numbered packets from one sender while at most kWindow per
/// watcher are unreceived; receipts come through `pump`, which returns the
/// sequence numbers received since the last call.
template <class Send, class Pump>
Figures measure(int watchers, int moves, Send send, Pump pump)
{
    Figures f;
    std::vector<double> latencies;
    latencies.reserve(static_cast<std::size_t>(moves) * static_cast<std::size_t>(watchers));
    std::vector<Clock::time_point> sentAt(static_cast<std::size_t>(moves + kWarmUp));
    long sent = 0, received = 0, measured = 0;
    const long total = static_cast<long>(moves + kWarmUp) * watchers;
    Clock::time_point first{}, last{};
    auto lastProgress = Clock::now();
    std::vector<int> got;
    while (received < total && Clock::now() - lastProgress < std::chrono::seconds(10)) {
        while (sent < moves + kWarmUp && sent * watchers - received < static_cast<long>(kWindow) * watchers) {
            const auto now = Clock::now();
            if (sent == kWarmUp)
                first = now;
            sentAt[static_cast<std::size_t>(sent)] = now;
            send(static_cast<int>(sent));
            ++sent;
        }
        got.clear();
        pump(got);
        if (got.empty()) {
            std::this_thread::yield();
            continue;
        }
        const auto now = Clock::now();
        lastProgress = now;
        for (int seq : got) {
            ++received;
            if (seq < kWarmUp || seq >= moves + kWarmUp)
                continue;
            latencies.push_back(std::chrono::duration<double, std::milli>(now - sentAt[static_cast<std::size_t>(seq)]).count());
            ++measured;
            last = now;
        }
    }
    f.lost = total - received;
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        f.p50 = latencies[latencies.size() / 2];
        f.p99 = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
    const double seconds = std::chrono::duration<double>(last - first).count();
    f.rate = seconds > 0 ? static_cast<double>(measured) / seconds : 0;
    return f;
}

bool pumpUntil(std::vector<std::unique_ptr<SoakClient>>& users, const std::function<bool()>& done, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        for (auto& u : users)
            u->pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

bool sceneRun(const std::string& ip, int watchers, int moves, Figures& out)
{
    std::vector<std::unique_ptr<SoakClient>> users;
    std::vector<int> received;
    for (int i = 0; i <= watchers; ++i) {
        auto u = std::make_unique<SoakClient>(ip, "edit" + std::to_string(watchers) + "_" + std::to_string(i));
        u->openScene(5, 2);
        std::string error;
        if (!u->start(error)) {
            std::cerr << "collab_edit: " << error << '\n';
            return false;
        }
        if (i > 0)
            u->beforeScene = [&received](unsigned id, const yake::net::NetEvent& e) {
                if (id == collab::kMovedModel)
                    received.push_back(static_cast<int>(static_cast<const collab::MoveModelMsg&>(e).to.x));
            };
        users.push_back(std::move(u));
    }
    const std::string key = "bench" + std::to_string(watchers) + "::pw";
    SoakClient& dragger = *users[0];
    dragger.join(key);
    if (!pumpUntil(users, [&] { return dragger.net.isActive(); }, 10000))
        return false;
    for (std::size_t i = 1; i < users.size(); ++i)
        users[i]->join(key);
    auto allIn = [&] {
        for (auto& u : users)
            if (!u->net.isActive())
                return false;
        return true;
    };
    if (!pumpUntil(users, allIn, 20000))
        return false;
    int netId = 0;
    if (dragger.net.tryLock(1) != 1 || !dragger.net.netIdOf(1, netId) ||
        !pumpUntil(users, [&] { return dragger.net.record(1)->state == ModelNetRecord::Held; }, 10000)) {
        std::cerr << "collab_edit: the dragger did not get the lock\n";
        return false;
    }
    collab::c2sEvtModelMoveMsg move;
    move.clientId = dragger.net.clientId();
    move.netId = netId;
    out = measure(
        watchers, moves,
        [&](int seq) {
            move.to = yake::math::Vector3(static_cast<float>(seq), 0, 0);
            dragger.net.send(move);
        },
        [&](std::vector<int>& got) {
            for (auto& u : users)
                u->pump();
            got.swap(received);
        });
    for (auto& u : users)
        u->stop();
    return true;
}

struct RelayUser {
    std::shared_ptr<yake::net::IClientPacketConnection> connection;
    std::mutex mutex;
    std::deque<IPacketConnection::Bytes> inbox; // handed over to the main thread
    bool up = false;
};

bool relayRun(const std::string& ip, int watchers, int moves, Figures& out)
{
    // Packets of the size of a move message.
    collab::c2sEvtModelMoveMsg sample;
    IPacketConnection::Bytes templatePacket;
    yake::net::NetEventConnection::encode(sample, templatePacket);
    std::vector<std::unique_ptr<RelayUser>> users;
    for (int i = 0; i <= watchers; ++i) {
        auto u = std::make_unique<RelayUser>();
        u->connection = yake::net::createClientPacketConnection();
        RelayUser* raw = u.get();
        u->connection->subscribeToConnectionStarted([raw] {
            std::lock_guard<std::mutex> lock(raw->mutex);
            raw->up = true;
        });
        u->connection->setPacketHandler([raw](PeerId, yake::net::ChannelId, IPacketConnection::Bytes& b) {
            std::lock_guard<std::mutex> lock(raw->mutex);
            raw->inbox.push_back(std::move(b));
        });
        u->connection->connect(yake::net::Address(ip, kRelayPort), 0, 5000);
        users.push_back(std::move(u));
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (auto& u : users) {
        while (Clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> lock(u->mutex);
                if (u->up)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!u->connection->connected()) {
            std::cerr << "collab_edit: cannot reach the relay\n";
            return false;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the relay sees every peer
    out = measure(
        watchers, moves,
        [&](int seq) {
            IPacketConnection::Bytes p = templatePacket;
            std::memcpy(p.data() + 1, &seq, sizeof seq);
            users[0]->connection->send(0, 3, std::move(p), true);
        },
        [&](std::vector<int>& got) {
            for (std::size_t i = 1; i < users.size(); ++i) {
                std::deque<IPacketConnection::Bytes> batch;
                {
                    std::lock_guard<std::mutex> lock(users[i]->mutex);
                    batch.swap(users[i]->inbox);
                }
                for (const auto& b : batch) {
                    int seq = 0;
                    if (b.size() >= 1 + sizeof seq) {
                        std::memcpy(&seq, b.data() + 1, sizeof seq);
                        got.push_back(seq);
                    }
                }
            }
        });
    for (auto& u : users)
        u->connection->stop();
    return true;
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

} // namespace

int main(int argc, char** argv)
{
    std::string ip = "127.0.0.6";
    std::string program = serverBesideMe(argv[0]);
    int moves = 4000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--address" && i + 1 < argc)
            ip = argv[++i];
        else if (a == "--server" && i + 1 < argc)
            program = argv[++i];
        else if (a == "--moves" && i + 1 < argc)
            moves = std::max(100, std::atoi(argv[++i]));
        else {
            std::cerr << "usage: collab_edit [--address IP] [--server PATH] [--moves N]\n";
            return 2;
        }
    }
    // The relay forks before any thread of ours runs.
    int relayOut[2];
    if (pipe(relayOut) != 0)
        return 1;
    const pid_t relay = fork();
    if (relay < 0)
        return 1;
    if (relay == 0) {
        dup2(relayOut[1], STDOUT_FILENO);
        close(relayOut[0]);
        close(relayOut[1]);
        runRelay(ip);
    }
    close(relayOut[1]);
    char line[64] = {};
    if (read(relayOut[0], line, sizeof line - 1) <= 0 || std::strstr(line, "listening") == nullptr) {
        std::cerr << "collab_edit: the relay did not start\n";
        return 1;
    }
    yake::logging::logger::instance().setThreshold(yake::logging::level_warning);
    char tmpl[] = "/tmp/nestiva_edit_XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made)
        return 1;
    const std::string data = made;
    collab_server::ServerProcess server;
    // All users register from one address: the account limit per address is lifted.
    if (!server.start(program, {"--address", ip, "--data", data, "--accounts-per-hour", "1000000"}, 10000, true)) {
        std::cerr << "collab_edit: the server did not start (" << program << ")\n" << server.output();
        kill(relay, SIGTERM);
        return 1;
    }
    int status = 0;
    for (int watchers : {1, 10, 50}) {
        Figures scene, bare;
        if (!sceneRun(ip, watchers, moves, scene) || !relayRun(ip, watchers, moves, bare)) {
            status = 1;
            break;
        }
        std::cout << std::fixed << std::setprecision(2) << "clients " << watchers << ": p50 " << scene.p50
                  << " ms p99 " << scene.p99 << " ms deliveries/s " << static_cast<long>(scene.rate)
                  << "; relay p50 " << bare.p50 << " ms p99 " << bare.p99 << " ms deliveries/s "
                  << static_cast<long>(bare.rate) << "; ratio " << (bare.p99 > 0 ? scene.p99 / bare.p99 : 0.0)
                  << std::endl;
        if (scene.lost || bare.lost) {
            std::cerr << "collab_edit: " << scene.lost << " moves and " << bare.lost << " relay packets lost\n";
            status = 1;
        }
    }
    server.stop();
    kill(relay, SIGTERM);
    waitpid(relay, nullptr, 0);
    std::filesystem::remove_all(data);
    std::cout << "load average: " << loadAverage() << std::endl;
    return status;
}
