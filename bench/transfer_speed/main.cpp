// transfer_speed [MB] [IP]: a picture resource of about MB megabytes (stored raw
// in its package, default 200) is uploaded from one working folder and
// downloaded into another through the loopback server (IP, default 127.0.0.2)
// with collab_transfer, each timed from queueing to registered (the tool's
// login, measured by an `exists` run of a registered account, is taken off);
// the package file is then copied once over a plain TCP connection on
// loopback. Prints
//   upload MB/s: U download MB/s: D tcp MB/s: T ratio: R
// with R = T / min(U, D).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

void makeFolder(const fs::path& to, const std::string& ip, bool drop)
{
    transferbench::makeFolder(to, ip, drop);
}

double timed(const std::vector<std::string>& args)
{
    const std::string log = (fs::temp_directory_path() / "transfer_speed.log").string();
    std::remove(log.c_str());
    return transferbench::timed(kTool, args, log);
}

// One plain TCP copy of `file` over loopback into `to`; seconds.
double tcpCopy(const std::string& ip, const std::string& file, const std::string& to)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = 0;
    inet_pton(AF_INET, ip.c_str(), &addr.sin_addr);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 1) != 0)
        return -1.0;
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    auto start = Clock::now();
    std::thread receiver([&] {
        int c = accept(listener, nullptr, nullptr);
        std::ofstream out(to, std::ios::binary);
        std::vector<char> buf(1 << 20);
        ssize_t n;
        while ((n = read(c, buf.data(), buf.size())) > 0)
            out.write(buf.data(), n);
        close(c);
    });
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(s);
        receiver.detach();
        return -1.0;
    }
    transferbench::sendFile(s, file);
    close(s);
    receiver.join();
    close(listener);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int mb = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::string ip = argc > 2 ? argv[2] : "127.0.0.2";
    char tmpl[] = "/tmp/nestiva_transfer_speed_XXXXXX";
    const fs::path root = mkdtemp(tmpl);
    makeFolder(root / "a", ip, false);
    makeFolder(root / "b", ip, true);
    {
        // The picture becomes ~MB of noise (pictures travel uncompressed).
        std::ofstream out(root / "a/pic" / kPicture, std::ios::binary | std::ios::trunc);
        std::mt19937_64 random(42);
        std::vector<std::uint64_t> block(1 << 17);
        for (int i = 0; i < mb; ++i) {
            for (auto& v : block)
                v = random();
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
        }
    }
    collab_server::ServerProcess server;
    if (!server.start(std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server",
                      {"--address", ip, "--data", (root / "server").string(), "--max-package-mb", "4096"}, 10000,
                      true)) {
        std::fprintf(stderr, "transfer_speed: the server did not start (ports busy?)\n");
        fs::remove_all(root);
        return 1;
    }
    const double login = transferbench::registerAndTimeLogin(root, timed);
    const double up = timed({(root / "a").string(), "alice", "pw", "upload", kPicture});
    const double down = timed({(root / "b").string(), "bob", "pw", "download", kPicture});
    const std::string package = (root / "server/packages/nestiva_floor_oak.nvsx").string();
    std::error_code sizeError;
    const double packageMb = static_cast<double>(fs::file_size(package, sizeError)) / (1024.0 * 1024.0);
    server.stop();
    const double tcp = tcpCopy(ip, package, (root / "copy.nvsx").string());
    const bool same = workfolder::text(root / "a/pic" / kPicture) == workfolder::text(root / "b/pic" / kPicture);
    fs::remove_all(root);
    if (login < 0 || up < 0 || down < 0 || sizeError || tcp < 0 || !same) {
        std::fprintf(stderr,
                     "transfer_speed: a transfer failed (login %.2f s, up %.2f s, down %.2f s, tcp %.2f s, same %d)\n",
                     login, up, down, tcp, same ? 1 : 0);
        return 1;
    }
    const double u = packageMb / std::max(1e-3, up - login);
    const double d = packageMb / std::max(1e-3, down - login);
    const double t = packageMb / std::max(1e-3, tcp);
    std::printf("package MB: %.1f login s: %.3f upload s: %.2f download s: %.2f\n", packageMb, login, up, down);
    std::printf("upload MB/s: %.1f download MB/s: %.1f tcp MB/s: %.1f ratio: %.2f\n", u, d, t, t / std::min(u, d));
    return 0;
}
