#pragma once
// Shared by the transfer benches: working folders with and without the bench's
// picture, a timed run of collab_transfer, and a file written whole to a socket.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/WorkingFolderCopy.h"

namespace transferbench {

const char* const kPicture = "nestiva_floor_oak.jpg";

// A working folder on the server `ip`; with `drop` the picture is taken out.
inline void makeFolder(const std::filesystem::path& to, const std::string& ip, bool drop)
{
    workfolder::copyWorkingFolder(to, ip);
    if (drop)
        workfolder::dropResource(to, "nestiva_floor_oak", "<1(7 nestiva_floor_oak.jpg)>");
}

// Seconds `tool` took with `args` (its output appended to `log`); -1 when it failed.
inline double timed(const std::string& tool, const std::vector<std::string>& args, const std::string& log)
{
    std::string cmd = tool;
    for (const auto& a : args)
        cmd += " '" + a + "'";
    cmd += " >>" + log + " 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(cmd.c_str());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? s : -1.0;
}

// Registers alice in `root`/a and bob in `root`/b, then returns the seconds a
// plain login takes (the timed runs only log in; registering also hashes a new
// password): the least of three, as a run the shared disk held up would make
// every rate absurd. `run` is the bench's timed run of collab_transfer.
template <typename Run>
double registerAndTimeLogin(const std::filesystem::path& root, Run run)
{
    run({"--register", (root / "a").string(), "alice", "pw", "exists", kPicture});
    run({"--register", (root / "b").string(), "bob", "pw", "exists", kPicture});
    double login = -1.0;
    for (int i = 0; i < 3; ++i) {
        const double t = run({(root / "a").string(), "alice", "pw", "exists", kPicture});
        login = t > 0 && (login < 0 || t < login) ? t : login;
    }
    return login;
}

// Writes the file at `path` whole to the connected socket `s`.
inline void sendFile(int s, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buf(1 << 20);
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
        const char* p = buf.data();
        std::size_t left = static_cast<std::size_t>(in.gcount());
        while (left > 0) {
            const ssize_t n = ::write(s, p, left);
            if (n <= 0)
                return;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
}

} // namespace transferbench
