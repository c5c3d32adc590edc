// nestiva_collab_server: the collaboration server.
//   nestiva_collab_server [--address IP] [--data FOLDER] [--OPTION N ...]
// Listens on IP (default 127.0.0.1) ports 40000 (events) and 40001 (files);
// keeps its accounts and resource records in FOLDER/accounts.sqlite and the
// resource packages in FOLDER/packages. The numeric options (limits, quotas,
// the password hash's cost) are listed by --help and in PROTOCOL.md.
// SIGINT or SIGTERM stops it.

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "collab/INetClientHost.h"
#include "platform/corelane/logger.h"
#include "platform/corelane/net/Address.h"
#include "platform/corelane/net/Net.h"
#include "tools/collab_server/AccountStore.h"
#include "tools/collab_server/CollabServer.h"
#include "tools/collab_server/LogInServerService.h"
#include "tools/collab_server/LogLimiter.h"
#include "tools/collab_server/ResourceStore.h"
#include "tools/collab_server/SharedSceneService.h"
#include "tools/collab_server/TransferServerService.h"

namespace {

// The usage line alone: printUsage adds one line per numeric option, while an unknown argument
// prints only this.
const char* const kUsage = "usage: nestiva_collab_server [--address IP] [--data FOLDER] [--OPTION N ...]\n";

/// One numeric option: its name, what it sets, its bounds and its meaning.
struct NumberOption {
    // The exact argument text matched against argv, leading dashes included.
    const char* name;
    // Points at a local of main that holds the default until parsing overwrites it, so the table
    // must not outlive those locals.
    std::uint64_t* value;
    // Inclusive bounds checked after parsing; a value outside them ends the program with status 2.
    std::uint64_t min, max;
    const char* help;
};

// Prints each option's current value as its default, so during parsing a value set by an earlier
// argument shows in place of the built-in one.
void printUsage(std::ostream& out, const std::vector<NumberOption>& options)
{
    out << kUsage;
    for (const auto& o : options)
        out << "  " << o.name << " N  " << o.help << " (default " << *o.value << ")\n";
}

// Takes XDG_DATA_HOME when set and non-empty, else HOME plus "/.local/share", else the working
// folder; HOME=/home/u gives /home/u/.local/share/nestiva/collab_server.
std::string defaultDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"))
        base = std::string(home) + "/.local/share";
    else
        base = ".";
    return base + "/nestiva/collab_server";
}

// mkdir -p
bool makeFolders(const std::string& path)
{
    // Starts at 1 so a leading '/' never yields an empty prefix; each slash and the end of the
    // string mark one prefix, so "a/b/c" tries "a", "a/b", then "a/b/c". An empty path creates
    // nothing and returns true.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            struct stat st;
            // A prefix that already exists (stat succeeds) is skipped whatever it is; only a
            // missing prefix that mkdir cannot create, with owner-only mode 0700, fails the whole
            // call.
            if (stat(part.c_str(), &st) != 0 && mkdir(part.c_str(), 0700) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

// Reads the options, makes the data folders, blocks the stop signals, installs the log, opens both
// stores on one database file and builds the server with its three services. It then waits in
// sigwait for SIGINT or SIGTERM and shuts down in order. Status 2 means a bad argument, 1 a
// failure to set up.
int main(int argc, char** argv)
{
    std::string address = "127.0.0.1";
    std::string data;
    // Default-constructed limit structs supply the defaults, converted below into the units the
    // options use.
    const collab_server::ThrottleLimits throttleDefaults;
    const collab_server::TransferServerService::Options quotaDefaults;
    const collab_server::HashCost costDefaults;
    std::uint64_t maxPackageMb = 1024;
    // Hash memory is given in KiB on the command line: 67108864 bytes shows as 65536 KiB and is
    // shifted back by 10 when the cost is set.
    std::uint64_t hashPasses = costDefaults.passes, hashMemoryKb = costDefaults.memoryBytes >> 10, hashWorkers = 4;
    std::uint64_t failuresPerAccount = static_cast<std::uint64_t>(throttleDefaults.failuresPerAccount);
    std::uint64_t failuresPerAddress = static_cast<std::uint64_t>(throttleDefaults.failuresPerAddress);
    std::uint64_t firstDelayMs = static_cast<std::uint64_t>(throttleDefaults.firstDelay.count());
    // Whole seconds: the millisecond count divided by 1000, any remainder dropped.
    std::uint64_t longestDelayS = static_cast<std::uint64_t>(throttleDefaults.longestDelay.count() / 1000);
    std::uint64_t accountsPerHour = static_cast<std::uint64_t>(throttleDefaults.accountsPerAddressHour);
    // MB values are shifted right by 20 here and left again when the options are filled in, so a
    // default that is not a whole number of MiB loses its remainder on the way.
    std::uint64_t userRecords = quotaDefaults.maxRecordsPerUser, userRecordMb = quotaDefaults.maxRecordBytesPerUser >> 20;
    std::uint64_t userPackages = quotaDefaults.maxPackagesPerUser;
    std::uint64_t userPackageMb = quotaDefaults.maxPackageBytesPerUser >> 20;
    std::uint64_t minFreeMb = quotaDefaults.minFreeBytes >> 20;
    std::uint64_t filesPerAddress = quotaDefaults.maxFilesPerAddress;
    std::uint64_t fileLiveKb = quotaDefaults.fileLiveBytesPerSecond >> 10;
    const collab_server::GuardLimits guardDefaults;
    const collab_server::LogLimits logDefaults;
    std::uint64_t pairWithinMs = static_cast<std::uint64_t>(guardDefaults.pairWithin.count());
    std::uint64_t logLines = logDefaults.linesPerKind;
    std::uint64_t logIntervalMs = static_cast<std::uint64_t>(logDefaults.interval.count());
    std::uint64_t logKbPerMinute = logDefaults.bytesPerMinute >> 10;
    const std::uint64_t kMillion = 1000000;
    // Each max keeps the later conversions in range: the login counts fit the int casts, and the
    // MB and KiB shifts stay within 64 bits.
    const std::vector<NumberOption> numbers = {
        {"--max-package-mb", &maxPackageMb, 1, 1ull << 20, "largest package, MB"},
        {"--hash-passes", &hashPasses, 1, 16, "Argon2id passes per password hash"},
        {"--hash-memory-kb", &hashMemoryKb, 8, 1ull << 22, "Argon2id memory per password hash, KiB"},
        {"--hash-workers", &hashWorkers, 1, 64, "threads that hash passwords"},
        {"--login-failures", &failuresPerAccount, 1, kMillion, "failed logins of one account from one address before a hold"},
        {"--login-failures-per-address", &failuresPerAddress, 1, kMillion, "failed logins from one address before a hold"},
        {"--login-delay-ms", &firstDelayMs, 1, 3600000, "first hold after too many failed logins, ms (doubles)"},
        {"--login-delay-max-s", &longestDelayS, 1, 86400, "longest hold, s"},
        {"--accounts-per-hour", &accountsPerHour, 0, kMillion, "accounts made from one address within an hour"},
        {"--user-records", &userRecords, 0, kMillion * 1000, "property records per account"},
        {"--user-record-mb", &userRecordMb, 0, 1ull << 30, "bytes of property records per account, MB"},
        {"--user-packages", &userPackages, 0, kMillion * 1000, "stored packages per account"},
        {"--user-package-mb", &userPackageMb, 0, 1ull << 30, "bytes of stored packages per account, MB"},
        {"--min-free-mb", &minFreeMb, 0, 1ull << 30, "free disk space kept, MB (uploads refused below it)"},
        {"--files-per-address", &filesPerAddress, 1, 256, "incoming files at once from one source address"},
        {"--file-live-kb", &fileLiveKb, 0, 1ull << 20,
         "KiB/s an incoming file keeps to hold its place in a full file table (0: a full table refuses)"},
        {"--pair-within-ms", &pairWithinMs, 100, 600000, "a file connection not paired by then is dropped, ms"},
        {"--log-lines", &logLines, 1, kMillion, "log lines of one kind from one address per interval"},
        {"--log-interval-ms", &logIntervalMs, 1000, 3600000, "interval of --log-lines, ms"},
        {"--log-kb-per-minute", &logKbPerMinute, 1, 1u << 20, "log written for one address per minute, KiB"},
    };
    // A number option consumes the next argument; --address and --data do too, but with nothing
    // after them they fall to the unknown-argument branch.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto number = std::find_if(numbers.begin(), numbers.end(), [&](const NumberOption& o) { return a == o.name; });
        if (number != numbers.end()) {
            char* end = nullptr;
            // A number option at the end of argv parses the empty string, which the check below
            // rejects.
            const char* text = i + 1 < argc ? argv[++i] : "";
            unsigned long long n = std::strtoull(text, &end, 10);
            // strtoull accepts a leading minus and negates the result, so '-' is refused outright;
            // text left after the digits ("12x") and an empty text are refused too.
            if (!*text || !end || *end || *text == '-' || n < number->min || n > number->max) {
                std::cerr << "nestiva_collab_server: " << a << " needs a whole number from " << number->min << " to "
                          << number->max << "\n";
                printUsage(std::cerr, numbers);
                return 2;
            }
            *number->value = n;
        } else if ((a == "--address" || a == "--data") && i + 1 < argc) {
            (a == "--address" ? address : data) = argv[++i];
        } else if (a == "--help" || a == "-h") {
            printUsage(std::cout, numbers);
            return 0;
        } else {
            std::cerr << "nestiva_collab_server: unknown argument '" << a << "'\n" << kUsage;
            return 2;
        }
    }
    // Checked after parsing, so the last --address given is the one tested.
    if (!yake::net::Address::isPlainIp(address)) {
        std::cerr << "nestiva_collab_server: --address needs a plain IPv4 address, not '" << address << "'\n";
        return 2;
    }
    // An empty --data value also falls back to the default folder.
    if (data.empty())
        data = defaultDataFolder();
    // Both folders exist before any store opens; failing to make them is status 1, not 2.
    if (!makeFolders(data) || !makeFolders(data + "/packages")) {
        std::cerr << "nestiva_collab_server: cannot create the data folder '" << data << "'\n";
        return 1;
    }

    // SIGINT and SIGTERM are taken by sigwait below; blocked before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the signal mask of the thread that creates them, so every thread started
    // after this leaves SIGINT and SIGTERM pending for sigwait instead of taking their default
    // action.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Written by a thread of its own; what one address causes is bounded.
    collab_server::LogLimits logLimits;
    logLimits.linesPerKind = logLines;
    logLimits.interval = std::chrono::milliseconds(logIntervalMs);
    logLimits.bytesPerMinute = logKbPerMinute << 10;
    // The guard's destructor runs on every return from here on, so an early failure still detaches
    // the log listener and stops its thread; the listener is removed before stop so no line
    // reaches a stopping log.
    struct LogInstalled {
        std::shared_ptr<collab_server::BoundedLog> log;
        ~LogInstalled()
        {
            yake::logging::logger::instance().removeListener(log);
            log->stop();
        }
    } installed{std::make_shared<collab_server::BoundedLog>(logLimits)};
    yake::logging::logger::instance().addListener(installed.log);

    collab_server::AccountStore accounts;
    accounts.setHashCost({hashPasses, static_cast<std::size_t>(hashMemoryKb << 10)});
    std::string dbPath = data + "/accounts.sqlite";
    // Both stores open the same SQLite file, and each reports its own lastError on failure.
    if (!accounts.open(dbPath)) {
        std::cerr << "nestiva_collab_server: cannot open '" << dbPath << "': " << accounts.lastError() << '\n';
        return 1;
    }
    collab_server::ResourceStore resources;
    if (!resources.open(dbPath)) {
        std::cerr << "nestiva_collab_server: cannot open '" << dbPath << "': " << resources.lastError() << '\n';
        return 1;
    }
    collab_server::GuardLimits guardLimits;
    guardLimits.pairWithin = std::chrono::milliseconds(pairWithinMs);
    collab_server::CollabServer server(address, guardLimits);
    // The option's bounds give setWorkers a count from 1 to 64.
    server.setWorkers(hashWorkers);
    collab_server::ThrottleLimits throttle;
    throttle.failuresPerAccount = static_cast<int>(failuresPerAccount);
    throttle.failuresPerAddress = static_cast<int>(failuresPerAddress);
    throttle.firstDelay = std::chrono::milliseconds(firstDelayMs);
    throttle.longestDelay = std::chrono::seconds(longestDelayS);
    throttle.accountsPerAddressHour = static_cast<int>(accountsPerHour);
    // Held in a shared_ptr because the userOf hook captures a copy of it while the scene service
    // takes it by reference; the local copy keeps it alive until main returns.
    auto logins = std::make_shared<collab_server::LogInServerService>(server, accounts, throttle);
    server.addService(logins, "");
    collab_server::TransferServerService::Options options;
    options.packageFolder = data + "/packages/";
    options.maxPackageBytes = maxPackageMb << 20;
    options.maxRecordsPerUser = userRecords;
    options.maxRecordBytesPerUser = userRecordMb << 20;
    options.maxPackagesPerUser = userPackages;
    options.maxPackageBytesPerUser = userPackageMb << 20;
    options.minFreeBytes = minFreeMb << 20;
    options.maxFilesPerAddress = filesPerAddress;
    options.fileLiveBytesPerSecond = fileLiveKb << 10;
    collab_server::TransferServerService::Hooks hooks;
    hooks.userOf = [logins](yake::net::PeerId peer) { return logins->userOf(peer); };
    // These hooks capture server by reference; it is a local of main and lives until main returns.
    hooks.peerIp = [&server](yake::net::PeerId peer) { return server.peerIp(peer); };
    hooks.send = [&server](yake::net::PeerId peer, const yake::net::NetEvent& e) { server.send(peer, e); };
    hooks.sendFile = [&server](yake::net::PeerId peer, const std::string& name, int folderId) {
        // With no event connection nothing is sent and the hook reports false.
        auto events = server.eventConnection();
        return events && events->sendFile(name, folderId, peer);
    };
    server.addService(std::make_shared<collab_server::TransferServerService>(resources, options, hooks), "");
    server.addService(std::make_shared<collab_server::SharedSceneService>(server, *logins), "");
    if (!server.start()) {
        std::cerr << "nestiva_collab_server: " << server.lastError() << '\n';
        return 1;
    }
    std::cout << "nestiva_collab_server listening on " << address << ":" << collab_server::CollabServer::kEventPort
              << " (data: " << data << ")" << std::endl;

    int signal = 0;
    // Blocks the main thread until one of the two blocked signals is pending; signal tells which
    // one.
    sigwait(&stopSignals, &signal);
    collab::logInfo("CollabServer", std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
    // The server stops first, then the network layer, then the stores, the reverse of the order
    // they were set up; the log guard is torn down last, on return.
    server.stop();
    yake::net::shutdown();
    accounts.close();
    resources.close();
    std::cout << "nestiva_collab_server stopped" << std::endl;
    return 0;
}
