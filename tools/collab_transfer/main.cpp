// collab_transfer: library resources to and from the collaboration server.
//   collab_transfer [--register] WORKFOLDER USER PASSWORD COMMAND [NAME]
// COMMAND: upload NAME | download NAME | exists NAME | property NAME | list.
// The server's address is the working folder's own (Main.cfg, "NetConnectSet").
// --register registers the account first (an existing one is fine).
// Prints "progress NAME P" lines, then "upload NAME done", "download NAME
// done" or "... failed: REASON"; "exists NAME 1|0"; "property NAME code=C
// caption=TEXT"; "resources: N" and a NAME<TAB>KIND<TAB>CAPTION line each.
// Exit 0 on success, 1 on failure, 2 on bad arguments.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "collab/FileTransferServiceHolder.h"
#include "collab/ILogInNetService.h"
#include "collab/INetClientHost.h"
#include "collab/ITransferRows.h"
#include "collab/PropertyMessages.h"
#include "collab/ResourceMagTransferLibrary.h"
#include "config/ConfigFile.h"
#include "config/ConfigManager.h"
#include "config/ConfigSection.h"
#include "folders/folderMag.h"
#include "resource_library/INetSubject.h"
#include "resource_library/ResourceMag.h"

namespace fs = std::filesystem;

namespace {

// Writes to stderr so stdout carries only the result lines, and returns 2, the exit code for bad
// arguments.
int usage()
{
    std::fprintf(stderr, "usage: collab_transfer [--register] WORKFOLDER USER PASSWORD COMMAND [NAME]\n"
                         "       COMMAND: upload NAME | download NAME | exists NAME | property NAME | list\n");
    return 2;
}

/// The transfer list as lines: each progress change of a row is printed.
class ConsoleRows : public collab::ITransferRows {
public:
    void showList() override {}
    // A name counts as a row once addTransferRow has run for it, whatever its progress.
    bool hasRow(const std::string& name) const override { return rows_.count(name) != 0; }
    // Replaces any earlier row of that name, which also clears a failure recorded before; the
    // starting progress is stored but not printed.
    void addTransferRow(const std::string& name, const std::string&, bool, float progress) override
    {
        rows_[name] = {progress, std::string()};
    }
    void setRowProgress(const std::string& name, float value) override
    {
        // Progress for a name never added is dropped silently and prints nothing.
        auto it = rows_.find(name);
        if (it == rows_.end())
            return;
        it->second.progress = value;
        // The fraction is printed as a percentage with one decimal, e.g. 0.375 gives "progress
        // NAME 37.5".
        std::printf("progress %s %.1f\n", name.c_str(), static_cast<double>(value) * 100.0);
        // Flushed at once so a program reading the pipe sees each step as it happens.
        std::fflush(stdout);
    }
    void setRowLabel(const std::string&, const std::string&) override {}
    void setRowFailed(const std::string& name, const std::string& text) override
    {
        // Only known rows keep a failure text; main reads it after the transfer has ended.
        auto it = rows_.find(name);
        if (it != rows_.end())
            it->second.failure = text;
    }
    // Unknown names read as 0, so an upload that never got a row fails the "not sent whole" check.
    float progress(const std::string& name) const { return rows_.count(name) ? rows_.at(name).progress : 0.0f; }
    std::string failure(const std::string& name) const
    {
        return rows_.count(name) ? rows_.at(name).failure : std::string();
    }

private:
    struct Row {
        float progress = 0.0f;
        std::string failure;
    };
    // Keyed by resource name, so the rows stay in name order and one name maps to at most one row.
    std::map<std::string, Row> rows_;
};

// The list command polls `done`, which update() sets once.
struct Subject : INetSubject {
    bool done = false;
    void update() override { done = true; }
};

// Runs the handed-over work until `done` or `seconds` pass; the service's
// own time limits are checked on the way.
bool runUntil(collab::INetClientHost& host, collab::IFileTransferService* service, const std::function<bool()>& done,
              int seconds)
{
    // Steady clock, so changes to the wall clock cannot shorten or stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the deadline, so one that already holds returns true even
    // when no time is left.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Each pass drains the host's handed-over work on this thread, and the 2 ms sleep keeps
        // the loop from spinning.
        host.drainHandedOver();
        // Callers pass no service while waiting for login or simple answers; only transfers and
        // the list get timeout checks.
        if (service)
            service->checkTimeouts(collab::IFileTransferService::Clock::now());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Reads the server address from the first "NetConnectSet" configuration; ipPort keeps its default
// when the file or its "Setting" section is absent.
collab::NetConnectSetting settingFromConfig()
{
    collab::NetConnectSetting setting;
    if (ConfigManager* config = ConfigManager::getInstance()) {
        std::vector<ConfigFile*> files = config->getConfigs("NetConnectSet");
        // The two flags are kept apart so a missing file and a missing section can be told from
        // each other.
        setting.fileFound = !files.empty();
        if (setting.fileFound) {
            const ConfigSection* section = static_cast<const ConfigFile*>(files.front())->getSection("Setting");
            setting.sectionFound = section != nullptr;
            if (section)
                setting.ipPort = section->getValue("IpPort");
        }
    }
    return setting;
}

// The failure line goes to stdout with the other result lines, and 1 becomes the exit code.
int fail(const std::string& what, const std::string& reason)
{
    std::printf("%s failed: %s\n", what.c_str(), reason.c_str());
    std::fflush(stdout);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // --register is recognised only as the very first argument.
    bool registerFirst = !args.empty() && args[0] == "--register";
    if (registerFirst)
        args.erase(args.begin());
    if (args.size() < 4)
        return usage();
    const std::string folder = args[0], user = args[1], password = args[2], command = args[3];
    const bool needsName = command == "upload" || command == "download" || command == "exists" || command == "property";
    // E.g. "list" takes exactly four arguments, "exists chair" exactly five, and an unknown
    // command is always a usage error.
    if ((needsName && args.size() != 5) || (command == "list" && args.size() != 4) || (!needsName && command != "list"))
        return usage();
    const std::string name = needsName ? args[4] : std::string();
    // Prefix for every result line, e.g. "upload chair" gives "upload chair done".
    const std::string what = needsName ? command + " " + name : command;

    std::error_code ec;
    const std::string abs = fs::absolute(folder, ec).string();
    // A folder counts as a working folder only if it holds folderMag.dat; changing into it lets
    // the relative "Main.cfg" below resolve there.
    if (ec || !fs::is_regular_file(abs + "/folderMag.dat") || ::chdir(abs.c_str()) != 0)
        return fail(what, "'" + folder + "' is no working folder");
    folderMag::Instance().Init(abs, "folderMag.dat");
    new ConfigManager("Main.cfg"); // the process-wide configuration, kept to the end
    collab::setNetConnectSource(settingFromConfig);

    ResourceMag* mag = ResourceMag::Instance();
    collab::ResourceMagTransferLibrary library(mag);
    ConsoleRows rows;
    collab::FileTransferServiceHolder holder(library, rows);
    holder.setUserMessage([](const std::string& m) { std::fprintf(stderr, "collab_transfer: %s\n", m.c_str()); });
    // A reference into the holder, so the holder must live until the last use at the end of main.
    collab::IFileTransferService& service = holder.service();

    collab::INetClientHost& host = collab::getNetClientHost();
    auto login = std::make_shared<collab::ILogInNetService>();
    // Shared by all four callbacks: a success pushes 1 and a failure pushes its code.
    std::vector<int> results;
    login->connectLogInOk([&] { results.push_back(1); });
    login->connectLogInFailed([&](int code) { results.push_back(code); });
    login->connectRegisterOk([&] { results.push_back(1); });
    login->connectRegisterFailed([&](int code) { results.push_back(code); });
    // Both services are added before start(), the login one first.
    collab::addNetService(host, login, "");
    collab::addNetService(host, holder.sharedService(), "");
    if (!host.start())
        return fail(what, "cannot connect to the server");

    // Clearing first keeps an earlier answer from being read again; 999 means ten seconds passed
    // with no answer, so it shows up in the refusal text.
    auto nextResult = [&]() {
        results.clear();
        if (!runUntil(host, nullptr, [&] { return !results.empty(); }, 10))
            return 999;
        return results.front();
    };
    if (registerFirst) {
        collab::UserRegInfo info;
        info.userName = user;
        info.password = password;
        // The address is built from the user name under the reserved .invalid domain.
        info.email = user + "@example.invalid";
        if (!collab::sendUserRegister(info, *login))
            return fail(what, "registration not sent");
        int r = nextResult();
        if (r != 1 && r != -1) // -1: the name is taken, which is fine
            return fail(what, "registration refused (" + std::to_string(r) + ")");
    }
    int one = 1;
    if (!collab::sendLogIn(user, *login, password, &one))
        return fail(what, "login not sent");
    int logged = nextResult();
    if (logged != 1)
        return fail(what, "login refused (" + std::to_string(logged) + ")");
    // Set only after the login succeeded.
    collab::getCurrentUserName() = user;

    int status = 0;
    if (command == "upload" || command == "download") {
        const bool up = command == "upload";
        // Only an upload is checked against the local registry beforehand; a download is checked
        // after it ends.
        if (up && !mag->registry().hasResource(name)) {
            status = fail(what, "no such resource in this library");
        } else {
            bool finished = false;
            service.connectTransferFinished([&] { finished = true; });
            up ? holder.queueUpload(name) : holder.queueDownload(name);
            // Transfers get up to ten minutes, with the service's own time limits checked on the
            // way.
            bool inTime = runUntil(host, &service, [&] { return finished; }, 600);
            std::string failure = rows.failure(name);
            // Checked in this order: timeout, a recorded failure, a download missing from the
            // library, an upload whose progress never reached 1.
            if (!inTime)
                status = fail(what, "no end in time");
            else if (!failure.empty())
                status = fail(what, failure);
            else if (!up && !mag->registry().hasResource(name))
                status = fail(what, "not in the library");
            else if (up && rows.progress(name) < 1.0f)
                status = fail(what, "not sent whole");
            else
                std::printf("%s done\n", what.c_str());
        }
    } else if (command == "exists") {
        // -1 means no answer yet; answers about other names leave it as it is.
        int exists = -1;
        service.connectResourceExists([&](const std::string& n) { exists = n == name ? 1 : exists; });
        service.connectResourceMissing([&](const std::string& n) { exists = n == name ? 0 : exists; });
        service.sendEvent(collab::c2sResourceExistMsg(name));
        if (!runUntil(host, nullptr, [&] { return exists >= 0; }, 30))
            status = fail(what, "no answer");
        else
            std::printf("exists %s %d\n", name.c_str(), exists);
    } else if (command == "property") {
        bool got = false;
        int code = 0;
        std::string caption;
        // Any of the four property kinds is taken, as long as it is for the asked name.
        auto take = [&](const std::string& n, const std::string& c, int k) {
            if (n != name)
                return;
            got = true;
            caption = c;
            code = k;
        };
        service.connectModelProperty([&](const collab::ModelProperty& p, int k) { take(p.resourceName, p.caption, k); });
        service.connectWallpaperProperty(
            [&](const collab::WallPaperProperty& p, int k) { take(p.resourceName, p.caption, k); });
        service.connectHouseProperty([&](const collab::HouseProperty& p, int k) { take(p.resourceName, p.caption, k); });
        service.connectSceneProperty([&](const collab::SceneProperty& p, int k) { take(p.resourceName, p.caption, k); });
        service.sendEvent(collab::c2sEvtPropertyQueryMsg(name));
        if (!runUntil(host, nullptr, [&] { return got; }, 30))
            status = fail(what, "no answer");
        else
            std::printf("property %s code=%d caption=%s\n", name.c_str(), code, caption.c_str());
    } else {
        // The service reports the finished list through update() on this subject.
        Subject subject;
        service.downloadResources(&subject);
        if (!runUntil(host, &service, [&] { return subject.done; }, 60)) {
            status = fail(what, "no answer");
        } else {
            // The list file is read after the service reports it done; empty lines are skipped so
            // the count matches the lines printed.
            std::ifstream in(service.descriptionListPath(), std::ios::binary);
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);)
                if (!line.empty())
                    lines.push_back(line);
            std::printf("resources: %zu\n", lines.size());
            for (const auto& l : lines)
                std::printf("%s\n", l.c_str());
        }
    }
    // Flushed before logging out, so the results are out even if shutdown stalls.
    std::fflush(stdout);
    // Logout and stop run on every path that got past login; the exit code is the one set above.
    collab::sendLogOut(*login);
    host.stop();
    return status;
}
