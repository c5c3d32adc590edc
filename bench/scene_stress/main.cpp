// bench_scene_stress [--limit SECONDS]
//
// Scenes of N copies of the fixture table, stacked (1 cm apart, one above
// the other) or spread (2 m apart on a square grid), for N = 1,000, 5,000
// and 20,000, and spread scenes at the bound on models per scene and one
// model over it. Each scene is written into a copy of the scene test folder
// and opened the way the program opens a scene (the scene manager, headless
// graphics, the collision world), in a child process of its own so that its
// peak memory is its own and a scene that takes too long can be stopped
// (default limit 60 s; one that grows past 4 GB is stopped too). Prints per
// scene:
//   scene N stacked|spread: open T ms, peak RSS M MB, close T ms
// where close is the teardown of the scene with the graphics side (as at
// the program's exit). A scene refused is followed by "  refused"; one
// stopped prints "not finished within S s" (or "not finished below 4096 MB")
// as its open time.
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneSession.h"
#include "sceneio/SceneLimits.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const std::size_t kBound = Daz::kMaxModelsPerScene;
// A child past this resident size is stopped (kB): the machine is shared.
const long kMemoryLimitKb = 4L * 1024 * 1024;
// Scene units per metre.
const float kUnits = 62.5f;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Case
{
    std::size_t models;
    bool stacked;
};

std::string caseName(const Case& c)
{
    return "stress_" + std::to_string(c.models) + (c.stacked ? "_stacked" : "_spread");
}

bool writeScene(const std::string& folder, const Case& c)
{
    const std::string name = caseName(c);
    std::ofstream scene(folder + "/scene/" + name + ".xml");
    scene << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tessel version=\"1\" type=\"Scene\">\n"
          << "  <sceneDesc reference=\"" << name << "_desc.xml\" path=\"" << name << "_desc.xml\"/>\n  <nodes>\n";
    const std::size_t side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(c.models))));
    for (std::size_t i = 0; i < c.models; ++i) {
        float x = 0, y = 0, z = 0;
        if (c.stacked) {
            y = static_cast<float>(i) * 0.01f * kUnits;
        } else {
            x = static_cast<float>(i % side) * 2 * kUnits;
            z = static_cast<float>(i / side) * 2 * kUnits;
        }
        scene << "    <node name=\"table.mesh" << i + 1 << "\" position=\"" << x << ' ' << y << ' ' << z
              << "\" orientation=\"1 0 0 0\" scale=\"1\">\n"
              << "      <entity name=\"e" << i << "\" mesh=\"table.mesh\" baked=\"0\" bakeId=\"" << i << "\"/>\n"
              << "    </node>\n";
    }
    scene << "  </nodes>\n</tessel>\n";
    std::ofstream desc(folder + "/resourcexml/" + name + "_desc.xml");
    desc << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tessel version=\"1\" type=\"SceneDesc\">\n"
         << "  <sceneInfo name=\"" << name << ".xml\" path=\"" << name << ".xml\"/>\n"
         << "  <properties><property key=\"objectType\" value=\"2\"/></properties>\n"
         << "  <bakeEntities/>\n</tessel>\n";
    return scene.good() && desc.good();
}

// In the child: open, report "opened|refused OPEN_MS CLOSE_MS" on fd, exit.
[[noreturn]] void runCase(const std::string& folder, const Case& c, int fd)
{
    double openMs = 0, closeMs = 0;
    bool opened = false;
    {
        auto session = std::make_unique<SceneSession>();
        std::string error;
        if (!session->start(folder, GraphicsStart{"WrapOgre", "", "headless", 1, 1}, error)) {
            std::fprintf(stderr, "scene_stress: %s\n", error.c_str());
            std::_Exit(2);
        }
        const auto t0 = Clock::now();
        opened = session->scenes().openScene(caseName(c) + ".xml");
        const auto t1 = Clock::now();
        session.reset();
        const auto t2 = Clock::now();
        openMs = ms(t1 - t0);
        closeMs = ms(t2 - t1);
    }
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%s %.0f %.0f\n", opened ? "opened" : "refused", openMs, closeMs);
    if (write(fd, line, static_cast<std::size_t>(n)) != n)
        std::_Exit(3);
    std::_Exit(0);
}

// A figure of the child's /proc status (VmHWM, VmRSS) in kB; 0 when unknown.
long statusKb(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

void runAndPrint(const std::string& folder, const Case& c, int limitSeconds)
{
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The scene's engine messages would drown the figures.
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            std::_Exit(4);
        runCase(folder, c, fds[1]);
    }
    close(fds[1]);
    const auto start = Clock::now();
    long peak = 0;
    int status = 0;
    bool finished = false, stopped = false, tooBig = false;
    while (!finished) {
        peak = std::max(peak, statusKb(pid, "VmHWM:"));
        struct rusage usage {};
        const pid_t r = wait4(pid, &status, WNOHANG, &usage);
        if (r == pid) {
            peak = std::max(peak, usage.ru_maxrss);
            finished = true;
        } else if (Clock::now() - start > std::chrono::seconds(limitSeconds)
                   || statusKb(pid, "VmRSS:") > kMemoryLimitKb) {
            peak = std::max(peak, statusKb(pid, "VmHWM:"));
            tooBig = Clock::now() - start <= std::chrono::seconds(limitSeconds);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            stopped = true;
            finished = true;
        } else {
            usleep(20000);
        }
    }
    char buf[128] = {0};
    const ssize_t got = stopped ? 0 : read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    const std::string label = "scene " + std::to_string(c.models) + (c.stacked ? " stacked" : " spread");
    if (stopped) {
        const std::string within = tooBig ? "below " + std::to_string(kMemoryLimitKb / 1024) + " MB"
                                          : "within " + std::to_string(limitSeconds) + " s";
        std::printf("%s: open not finished %s, peak RSS %ld MB, close - ms\n", label.c_str(), within.c_str(),
                    peak / 1024);
        return;
    }
    char what[16] = {0};
    double openMs = 0, closeMs = 0;
    if (got <= 0 || std::sscanf(buf, "%15s %lf %lf", what, &openMs, &closeMs) != 3) {
        std::printf("%s: failed (exit status %d)\n", label.c_str(), status);
        return;
    }
    std::printf("%s: open %.0f ms, peak RSS %ld MB, close %.0f ms\n", label.c_str(), openMs, peak / 1024, closeMs);
    if (std::strcmp(what, "refused") == 0)
        std::printf("  refused\n");
}

} // namespace

int main(int argc, char** argv)
{
    int limit = 60;
    if (argc == 3 && std::strcmp(argv[1], "--limit") == 0 && std::atoi(argv[2]) > 0) {
        limit = std::atoi(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: bench_scene_stress [--limit SECONDS]\n");
        return 2;
    }
    TempFolder tmp;
    std::filesystem::copy(NESTIVA_SCENE_DATA, tmp.path(), std::filesystem::copy_options::recursive);
    std::vector<Case> cases;
    for (std::size_t n : {std::size_t(1000), std::size_t(5000), std::size_t(20000)})
        for (bool stacked : {true, false})
            cases.push_back({n, stacked});
    for (std::size_t n : {kBound, kBound + 1})
        if (std::none_of(cases.begin(), cases.end(), [&](const Case& c) { return c.models == n && !c.stacked; }))
            cases.push_back({n, false});
    for (const Case& c : cases) {
        if (!writeScene(tmp.path(), c)) {
            std::fprintf(stderr, "scene_stress: cannot write the scene of %zu models\n", c.models);
            return 1;
        }
        runAndPrint(tmp.path(), c, limit);
        std::filesystem::remove(tmp.path() + "/scene/" + caseName(c) + ".xml");
        std::filesystem::remove(tmp.path() + "/resourcexml/" + caseName(c) + "_desc.xml");
    }
    return 0;
}
