// nestiva_collab_server: the loopback collaboration server.
//   nestiva_collab_server [--address IP] [--data FOLDER] [--max-package-mb N]
// Listens on IP (default 127.0.0.1) ports 40000 (events) and 40001 (files);
// keeps its accounts and resource records in FOLDER/accounts.sqlite and the
// resource packages in FOLDER/packages (each at most N MB, default 1024).
// SIGINT or SIGTERM stops it.

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "collab/INetClientHost.h"
#include "platform/corelane/logger.h"
#include "platform/corelane/net/Address.h"
#include "platform/corelane/net/Net.h"
#include "platform/corelane/stderr_listener.h"
#include "tools/collab_server/AccountStore.h"
#include "tools/collab_server/CollabServer.h"
#include "tools/collab_server/LogInServerService.h"
#include "tools/collab_server/ResourceStore.h"
#include "tools/collab_server/SharedSceneService.h"
#include "tools/collab_server/TransferServerService.h"

namespace {

const char* const kUsage = "usage: nestiva_collab_server [--address IP] [--data FOLDER] [--max-package-mb N]\n";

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
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            struct stat st;
            if (stat(part.c_str(), &st) != 0 && mkdir(part.c_str(), 0700) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string address = "127.0.0.1";
    std::string data;
    std::uint64_t maxPackageMb = 1024;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--max-package-mb" && i + 1 < argc) {
            char* end = nullptr;
            unsigned long long mb = std::strtoull(argv[++i], &end, 10);
            if (!end || *end || mb == 0 || mb > (1ull << 20)) {
                std::cerr << "nestiva_collab_server: --max-package-mb needs a number of megabytes\n" << kUsage;
                return 2;
            }
            maxPackageMb = mb;
        } else if ((a == "--address" || a == "--data") && i + 1 < argc) {
            (a == "--address" ? address : data) = argv[++i];
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "nestiva_collab_server: unknown argument '" << a << "'\n" << kUsage;
            return 2;
        }
    }
    if (!yake::net::Address::isPlainIp(address)) {
        std::cerr << "nestiva_collab_server: --address needs a plain IPv4 address, not '" << address << "'\n";
        return 2;
    }
    if (data.empty())
        data = defaultDataFolder();
    if (!makeFolders(data) || !makeFolders(data + "/packages")) {
        std::cerr << "nestiva_collab_server: cannot create the data folder '" << data << "'\n";
        return 1;
    }

    // SIGINT and SIGTERM are taken by sigwait below; blocked before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    yake::logging::logger::instance().addListener(std::make_shared<yake::logging::stderr_listener>());

    collab_server::AccountStore accounts;
    std::string dbPath = data + "/accounts.sqlite";
    if (!accounts.open(dbPath)) {
        std::cerr << "nestiva_collab_server: cannot open '" << dbPath << "': " << accounts.lastError() << '\n';
        return 1;
    }
    collab_server::ResourceStore resources;
    if (!resources.open(dbPath)) {
        std::cerr << "nestiva_collab_server: cannot open '" << dbPath << "': " << resources.lastError() << '\n';
        return 1;
    }
    collab_server::CollabServer server(address);
    auto logins = std::make_shared<collab_server::LogInServerService>(server, accounts);
    server.addService(logins, "");
    collab_server::TransferServerService::Options options;
    options.packageFolder = data + "/packages/";
    options.maxPackageBytes = maxPackageMb << 20;
    collab_server::TransferServerService::Hooks hooks;
    hooks.userOf = [logins](yake::net::PeerId peer) { return logins->userOf(peer); };
    hooks.send = [&server](yake::net::PeerId peer, const yake::net::NetEvent& e) { server.send(peer, e); };
    hooks.sendFile = [&server](yake::net::PeerId peer, const std::string& name, int folderId) {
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
    sigwait(&stopSignals, &signal);
    collab::logInfo("CollabServer", std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
    server.stop();
    yake::net::shutdown();
    accounts.close();
    resources.close();
    std::cout << "nestiva_collab_server stopped" << std::endl;
    return 0;
}
