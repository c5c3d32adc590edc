// transfer_distance [MB]: a picture resource of about MB megabytes (default 40,
// stored raw in its package) is uploaded from one working folder and downloaded
// into another with collab_transfer, through a relay of this program that
// stands for a long path between the client (127.0.0.3) and the loopback server
// (127.0.0.2). The relay delays everything by D ms each way and, for the loss
// cases, drops that share of the UDP datagrams (the event connection; a TCP
// stream cannot lose bytes in a relay, the kernel's TCP meets loss itself). TCP
// streams pass through a proxy whose delay line holds at most what a 1 Gbit/s
// path of that delay holds (at least 256 KiB), with small socket buffers of its
// own, so that it does not lend the sender a window the path would not give.
// Each case starts a fresh server, times up and down from queueing to
// registered (the tool's login, measured by an `exists` run of a registered
// account, is taken off), checks the downloaded picture byte for byte, and
// copies the package once over plain TCP through the same relay. Prints per
// case
//   rtt R ms loss L%: upload U MB/s download W MB/s tcp T MB/s
// with R = 2 D.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TransferBench.h"
#include "tools/collab_server/ServerProcess.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kTool = std::string(NESTIVA_BINARY_DIR) + "/bin/collab_transfer";
using transferbench::kPicture;
const char* const kServerIp = "127.0.0.2";
const char* const kRelayIp = "127.0.0.3";
constexpr std::uint16_t kEventPort = 40000, kFilePort = 40001, kCopyPort = 40002;
constexpr double kPathBytesPerSecond = 125e6; // 1 Gbit/s
constexpr std::size_t kMinLineBytes = 256 * 1024;
constexpr int kProxySocketBuffer = 64 * 1024;

sockaddr_in addressOf(const char* ip, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

void nonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void smallBuffers(int fd)
{
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kProxySocketBuffer, sizeof kProxySocketBuffer);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kProxySocketBuffer, sizeof kProxySocketBuffer);
}

/// Bytes that leave `delay` after they came in; at most `capacity` inside.
struct Line {
    struct Piece {
        Clock::time_point due;
        std::vector<char> bytes;
        std::size_t done = 0;
    };
    std::deque<Piece> pieces;
    std::size_t held = 0;
    bool closed = false; // the source has ended
};

/// The relay: UDP datagrams of both ports and TCP streams of the file and the
/// copy port, from kRelayIp to kServerIp, each on a thread of its own.
class Relay {
public:
    Relay(int delayMs, double loss) : delay_(std::chrono::milliseconds(delayMs)), loss_(loss)
    {
        capacity_ = std::max(kMinLineBytes, static_cast<std::size_t>(kPathBytesPerSecond * delayMs / 1000.0));
        for (std::uint16_t port : {kEventPort, kFilePort})
            threads_.emplace_back([this, port] { udp(port); });
        for (std::uint16_t port : {kFilePort, kCopyPort})
            threads_.emplace_back([this, port] { tcpListen(port); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~Relay()
    {
        stop_ = true;
        for (auto& t : threads_)
            t.join();
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& t : streams_)
            t.join();
    }

private:
    bool drop()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::uniform_real_distribution<double>(0, 1)(random_) < loss_;
    }

    // One socket facing the clients; one per client facing the server.
    void udp(std::uint16_t port)
    {
        int front = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in me = addressOf(kRelayIp, port);
        if (bind(front, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0) {
            std::perror("relay: udp bind");
            std::exit(1);
        }
        nonBlocking(front);
        const sockaddr_in server = addressOf(kServerIp, port);
        std::map<std::uint64_t, int> backs; // client address → its socket
        std::map<int, sockaddr_in> clientOf;
        struct Datagram {
            Clock::time_point due;
            int fd;
            sockaddr_in to;
            std::vector<char> bytes;
        };
        std::deque<Datagram> line; // one delay: in arrival order is in due order
        std::vector<char> buf(65536);
        while (!stop_) {
            std::vector<pollfd> fds{{front, POLLIN, 0}};
            for (auto& b : backs)
                fds.push_back({b.second, POLLIN, 0});
            int wait = 5;
            if (!line.empty())
                wait = static_cast<int>(std::max<long>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(line.front().due - Clock::now()).count()));
            poll(fds.data(), fds.size(), std::min(wait, 5));
            for (const auto& p : fds) {
                if (!(p.revents & POLLIN))
                    continue;
                while (true) {
                    sockaddr_in from{};
                    socklen_t len = sizeof from;
                    ssize_t n = recvfrom(p.fd, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
                    if (n < 0)
                        break;
                    if (drop())
                        continue;
                    Datagram d{Clock::now() + delay_, -1, {}, std::vector<char>(buf.begin(), buf.begin() + n)};
                    if (p.fd == front) {
                        const std::uint64_t key = (std::uint64_t(from.sin_addr.s_addr) << 16) | from.sin_port;
                        auto it = backs.find(key);
                        if (it == backs.end()) {
                            int back = socket(AF_INET, SOCK_DGRAM, 0);
                            sockaddr_in any = addressOf(kRelayIp, 0);
                            bind(back, reinterpret_cast<sockaddr*>(&any), sizeof any);
                            nonBlocking(back);
                            it = backs.emplace(key, back).first;
                            clientOf[back] = from;
                        }
                        d.fd = it->second;
                        d.to = server;
                    } else {
                        d.fd = front;
                        d.to = clientOf[p.fd];
                    }
                    line.push_back(std::move(d));
                }
            }
            const auto now = Clock::now();
            while (!line.empty() && line.front().due <= now) {
                const Datagram& d = line.front();
                sendto(d.fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
                line.pop_front();
            }
        }
        for (auto& b : backs)
            close(b.second);
        close(front);
    }

    void tcpListen(std::uint16_t port)
    {
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        smallBuffers(listener);
        sockaddr_in me = addressOf(kRelayIp, port);
        if (bind(listener, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0 || listen(listener, 16) != 0) {
            std::perror("relay: tcp listen");
            std::exit(1);
        }
        nonBlocking(listener);
        while (!stop_) {
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            int client = accept(listener, nullptr, nullptr);
            if (client < 0)
                continue;
            int server = socket(AF_INET, SOCK_STREAM, 0);
            smallBuffers(server);
            sockaddr_in any = addressOf(kRelayIp, 0);
            bind(server, reinterpret_cast<sockaddr*>(&any), sizeof any);
            sockaddr_in to = addressOf(kServerIp, port);
            if (connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
                close(client);
                close(server);
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            streams_.emplace_back([this, client, server] { stream(client, server); });
        }
        close(listener);
    }

    // Both directions of one proxied connection.
    void stream(int a, int b)
    {
        nonBlocking(a);
        nonBlocking(b);
        Line lines[2]; // 0: a to b, 1: b to a
        const int from[2] = {a, b}, to[2] = {b, a};
        std::vector<char> buf(64 * 1024);
        while (!stop_) {
            pollfd fds[2] = {{a, 0, 0}, {b, 0, 0}};
            const auto now = Clock::now();
            int wait = 20;
            for (int d = 0; d < 2; ++d) {
                Line& l = lines[d];
                if (!l.closed && l.held < capacity_)
                    fds[d].events |= POLLIN;
                if (!l.pieces.empty()) {
                    if (l.pieces.front().due <= now)
                        fds[1 - d].events |= POLLOUT;
                    else
                        wait = std::min<int>(wait, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                        l.pieces.front().due - now)
                                                                        .count()) +
                                                       1);
                }
            }
            poll(fds, 2, wait);
            for (int d = 0; d < 2; ++d) {
                Line& l = lines[d];
                if (!l.closed && l.held < capacity_ && (fds[d].revents & (POLLIN | POLLHUP | POLLERR))) {
                    const std::size_t room = std::min(buf.size(), capacity_ - l.held);
                    ssize_t n = read(from[d], buf.data(), room);
                    if (n > 0) {
                        l.pieces.push_back({Clock::now() + delay_, std::vector<char>(buf.begin(), buf.begin() + n), 0});
                        l.held += static_cast<std::size_t>(n);
                    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                        l.closed = true;
                    }
                }
                while (!l.pieces.empty() && l.pieces.front().due <= Clock::now()) {
                    Line::Piece& piece = l.pieces.front();
                    ssize_t n = write(to[d], piece.bytes.data() + piece.done, piece.bytes.size() - piece.done);
                    if (n <= 0)
                        break;
                    piece.done += static_cast<std::size_t>(n);
                    l.held -= static_cast<std::size_t>(n);
                    if (piece.done == piece.bytes.size())
                        l.pieces.pop_front();
                }
                if (l.closed && l.pieces.empty() && l.held == 0) {
                    shutdown(to[d], SHUT_WR);
                    l.held = capacity_; // nothing more is read this way
                }
            }
            if (lines[0].closed && lines[1].closed && lines[0].pieces.empty() && lines[1].pieces.empty())
                break;
        }
        close(a);
        close(b);
    }

    std::chrono::milliseconds delay_;
    double loss_;
    std::size_t capacity_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::mt19937 random_{7};
    std::vector<std::thread> threads_;
    std::vector<std::thread> streams_;
};

void makeFolder(const fs::path& to, bool drop)
{
    transferbench::makeFolder(to, kRelayIp, drop);
}

double timed(const std::vector<std::string>& args)
{
    return transferbench::timed(kTool, args, (fs::temp_directory_path() / "transfer_distance.log").string());
}

// One plain TCP copy of `file` through the relay's copy port; seconds, -1 when
// the copy did not arrive whole.
double tcpCopy(const std::string& file)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr = addressOf(kServerIp, kCopyPort);
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 1) != 0) {
        close(listener);
        return -1.0;
    }
    std::uintmax_t got = 0;
    std::thread receiver([&] {
        int c = accept(listener, nullptr, nullptr);
        std::vector<char> buf(1 << 20);
        ssize_t n;
        while ((n = read(c, buf.data(), buf.size())) > 0)
            got += static_cast<std::uintmax_t>(n);
        close(c);
    });
    auto start = Clock::now();
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in relay = addressOf(kRelayIp, kCopyPort);
    if (connect(s, reinterpret_cast<sockaddr*>(&relay), sizeof relay) != 0) {
        close(s);
        shutdown(listener, SHUT_RDWR);
        receiver.join();
        close(listener);
        return -1.0;
    }
    transferbench::sendFile(s, file);
    shutdown(s, SHUT_WR);
    receiver.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(s);
    close(listener);
    return got == fs::file_size(file) ? seconds : -1.0;
}

std::string picture(int mb)
{
    std::string out;
    std::mt19937_64 random(42);
    std::vector<std::uint64_t> block(1 << 17);
    for (int i = 0; i < mb; ++i) {
        for (auto& v : block)
            v = random();
        out.append(reinterpret_cast<const char*>(block.data()), block.size() * 8);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int mb = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const std::string noise = picture(mb);
    struct Case {
        int delayMs;
        int lossPercent;
    };
    const Case cases[] = {{0, 0}, {10, 0}, {25, 0}, {50, 0}, {0, 1}, {10, 1}, {25, 1}, {50, 1}};
    std::printf("path: %.0f MB/s, relay lines of rate x delay (at least %zu KiB) each way; %d MB picture\n",
                kPathBytesPerSecond / 1e6, kMinLineBytes / 1024, mb);
    std::fflush(stdout);
    int failures = 0;
    for (const Case& c : cases) {
        char tmpl[] = "/tmp/nestiva_transfer_distance_XXXXXX";
        const fs::path root = mkdtemp(tmpl);
        makeFolder(root / "a", false);
        makeFolder(root / "b", true);
        workfolder::write(root / "a/pic" / kPicture, noise);
        collab_server::ServerProcess server;
        if (!server.start(std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server",
                          {"--address", kServerIp, "--data", (root / "server").string(), "--max-package-mb", "4096"},
                          10000, true)) {
            std::fprintf(stderr, "transfer_distance: the server did not start (ports busy?)\n");
            fs::remove_all(root);
            return 1;
        }
        double up = -1, down = -1, tcp = -1, packageMb = 0;
        bool same = false;
        {
            Relay relay(c.delayMs, c.lossPercent / 100.0);
            const double login = transferbench::registerAndTimeLogin(root, timed);
            const double u = timed({(root / "a").string(), "alice", "pw", "upload", kPicture});
            const double d = u < 0 ? -1 : timed({(root / "b").string(), "bob", "pw", "download", kPicture});
            const std::string package = (root / "server/packages/nestiva_floor_oak.nvsx").string();
            std::error_code ec;
            packageMb = static_cast<double>(fs::file_size(package, ec)) / (1024.0 * 1024.0);
            if (!ec)
                tcp = tcpCopy(package);
            if (u > 0 && d > 0 && login > 0) {
                up = u - login;
                down = d - login;
            }
            same = workfolder::text(root / "b/pic" / kPicture) == noise;
        }
        server.stop();
        fs::remove_all(root);
        const auto rate = [&](double s) { return s > 0 ? packageMb / std::max(1e-3, s) : 0.0; };
        std::printf("rtt %d ms loss %d%%: upload %.1f MB/s download %.1f MB/s tcp %.1f MB/s%s\n", 2 * c.delayMs,
                    c.lossPercent, rate(up), rate(down), rate(tcp),
                    up > 0 && down > 0 && same ? "" : " (FAILED: not byte-identical or not complete)");
        std::fflush(stdout);
        if (!(up > 0 && down > 0 && same && tcp > 0))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
