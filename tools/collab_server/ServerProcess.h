#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace collab_server {

/// Runs the server program as a child process, for tests and benchmarks: start
/// waits for its "listening" line, stop sends SIGTERM and waits for the exit.
class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// Starts `program` with `arguments`; true once it reports that it listens
    /// (within `timeoutMs`). `quiet` sends its log (stderr) to /dev/null.
    bool start(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs = 10000,
               bool quiet = false);
    /// Sends the log (stderr) of servers started later to the end of `path`
    /// instead ("": where the caller's goes, or /dev/null when quiet).
    void setLogFile(std::string path) { logFile_ = std::move(path); }
    /// SIGTERM, then waits up to `timeoutMs` (SIGKILL after that); the exit status
    /// as from waitpid, or -1 when it had to be killed.
    int stop(int timeoutMs = 5000);
    bool running() const { return pid_ > 0; }
    /// The server's process id (-1 when none runs), for a test that kills it.
    pid_t pid() const { return pid_; }
    /// The waitpid status of a server that ended during start (-1 otherwise).
    int earlyExitStatus() const { return earlyStatus_; }
    /// Everything the server wrote to stdout so far (read by start and stop).
    const std::string& output() const { return output_; }

private:
    void readAvailable(int timeoutMs);

    pid_t pid_ = -1;
    int earlyStatus_ = -1;
    int out_ = -1;
    std::string output_;
    std::string logFile_;
};

} // namespace collab_server
