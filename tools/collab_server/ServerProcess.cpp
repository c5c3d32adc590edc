/*
 * Runs a server program as a child process with its standard output on a pipe, waits until that
 * output contains "listening", and stops it with SIGTERM and, after a timeout, SIGKILL.
 * readAvailable collects the output into output_ piece by piece and closes the pipe at end of
 * file; stop keeps reading while it waits and then drains the pipe to its end.
 */
#include "tools/collab_server/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace collab_server {

ServerProcess::~ServerProcess()
{
    stop();
}

void ServerProcess::readAvailable(int timeoutMs)
{
    // After end of file out_ is -1 and nothing more is read.
    if (out_ < 0)
        return;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return;
    char buf[4096];
    // At most one read per call, up to 4096 bytes; a read error is ignored and the pipe stays
    // open.
    ssize_t n = read(out_, buf, sizeof buf);
    if (n > 0)
        output_.append(buf, static_cast<std::size_t>(n));
    else if (n == 0) {
        close(out_);
        out_ = -1;
    }
}

bool ServerProcess::start(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs,
                          bool quiet)
{
    stop();
    output_.clear();
    earlyStatus_ = -1;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    pid_ = fork();
    if (pid_ < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid_ == 0) {
        // A test that crashes must not leave a server holding the fixed ports.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(fds[1], STDOUT_FILENO);
        // Standard error goes to the log file when one is set, to /dev/null when quiet, and is
        // otherwise inherited.
        if (!logFile_.empty()) {
            int log = open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (log >= 0)
                dup2(log, STDERR_FILENO);
        } else if (quiet) {
            int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0)
                dup2(devnull, STDERR_FILENO);
        }
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; 127 is the exit status the parent then sees.
        _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        readAvailable(50);
        if (output_.find("listening") != std::string::npos)
            return true;
        int status;
        // An exit before "listening" stores the raw wait status in earlyStatus_; pid_ is cleared
        // so stop sends no signal.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            earlyStatus_ = status;
            return false;
        }
    }
    stop();
    return false;
}

int ServerProcess::stop(int timeoutMs)
{
    int result = -1;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        bool exited = false;
        while (std::chrono::steady_clock::now() < deadline) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                result = status;
                exited = true;
                break;
            }
            // Reading meanwhile keeps the child from blocking on a full pipe while it shuts down.
            readAvailable(20);
        }
        if (!exited) {
            kill(pid_, SIGKILL);
            // A killed child's status is not kept, so the result stays -1.
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    while (out_ >= 0)
        readAvailable(100);
    return result;
}

} // namespace collab_server
