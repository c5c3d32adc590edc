/*
 * Runs a piece of work in a forked child and reports how it ended. The child restores default
 * crash signals, sends its output to /dev/null, caps its address space, runs the work and writes a
 * report to a pipe before exiting. The report is "ok\n" or "no\n" followed by the work's reason.
 * The parent reads that pipe until end of file or the deadline, kills the child on timeout and
 * reaps it. It then turns the exit status and the report into the result and `why`.
 */
#include "import/BoundedRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Reda {

namespace {

// Loops until the whole string is written, resuming after partial writes and retrying on EINTR;
// any other error or a zero-byte write gives false.
bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// In the child: room for what the work needs, not for a runaway allocation
// (1 GiB beyond what the process already maps).
void limitMemory()
{
    // The soft limit is set only where the hard limit allows it; otherwise the current soft limit
    // is kept as it is.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    if (pages <= 0)
        return;
    // statm's first field is the mapped size in pages: 25600 pages of 4096 bytes (100 MiB) give a
    // cap of 100 MiB + 1 GiB.
    const rlim_t want = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
    if (limit.rlim_max == RLIM_INFINITY || want < limit.rlim_max)
        limit.rlim_cur = want;
    ::setrlimit(RLIMIT_AS, &limit);
}

} // namespace

bool BoundedRun::inChild(const std::function<bool(std::string& why)>& work, int seconds, std::string& why)
{
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of any program the work executes.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        why = "cannot start a check";
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        why = "cannot start a check";
        return false;
    }
    if (child == 0) {
        // The child dies of its own faults: crash handlers the parent set up
        // (a crash reporter, a sanitizer, a fuzzer) would report its death as
        // the parent's.
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
            ::signal(sig, SIG_DFL);
        ::close(pipeFds[0]);
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet >= 0) {
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        limitMemory();
        std::string reason;
        bool ok = false;
        try {
            ok = work(reason);
        } catch (...) {
            reason = "failed";
        }
        // _exit skips the atexit handlers and static destructors copied from the parent. A report
        // that cannot be written exits with 1, which the parent counts as a crash.
        _exit(writeAll(pipeFds[1], (ok ? "ok\n" : "no\n") + reason) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool timedOut = false;
    // The time left is recomputed on every pass, so EINTR retries and partial reads do not stretch
    // the deadline.
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        struct pollfd p {pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            // A poll error other than EINTR ends the wait without counting as a timeout; waitpid
            // then blocks until the child ends by itself.
            timedOut = ready == 0;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file: the write end was closed by the child, the only holder left once the parent
        // closed its own copy.
        if (n <= 0)
            break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        why = "took longer than " + std::to_string(seconds) + " s";
        return false;
    }
    // A death by signal, a nonzero exit or a report shorter than its 3-byte status line all count
    // as a crash.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.size() < 3) {
        why = "crashed";
        return false;
    }
    if (report.compare(0, 3, "ok\n") != 0) {
        // "no\nbad header" gives why = "bad header"; "no\n" alone gives an empty reason.
        why = report.substr(3);
        return false;
    }
    return true;
}

} // namespace Reda
