// dxf_read [MAX_MB]: generates DXF drawings of 1, 10 and 100 MB (CR LF and
// LF) and prints, for each, loading and conversion speed (MB/s,
// entities/s), draw time per 1920x1080 frame, peak memory (engine and model
// together, during conversion) relative to the file size, and the loading
// time relative to `wc -l` on the same file; then the time of the dxf_dump
// tool against `wc -l` on each file. dxf_read --generate FILE MB only
// writes a drawing (for profiling).

#include "bench/dxf_read/DrawingGenerator.h"
#include "cad/Block.h"
#include "cad/Dxf.h"
#include "cad/Entity.h"
#include "cad/Layer.h"
#include "cad/QPainterCanvas.h"
#include "cad/View.h"
#include "cad/dxf/DrawingStore.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <climits>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Resident set and its peak, in bytes.
std::size_t statusField(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10) * 1024;
    return 0;
}

// Memory added by loading and converting one file in this process.
double peakHere(const std::string& path)
{
    const std::size_t before = statusField("VmRSS:");
    HGLOBAL d = CADIO::drawingCreate();
    CADIO::drawingLoad(d, path.c_str());
    VorIRI::Dxf dxf;
    dxf.convert(d);
    const std::size_t peak = statusField("VmHWM:");
    CADIO::drawingDestroy(d);
    return double(peak > before ? peak - before : 0);
}

// The same, measured in a fresh run of this program, so that memory left
// over from earlier files does not hide it.
double peakInFreshProcess(const std::string& path)
{
    const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --peak '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0;
    double added = 0;
    if (std::fscanf(pipe, "%lf", &added) != 1)
        added = 0;
    pclose(pipe);
    return added;
}

std::size_t countRecords(HGLOBAL d)
{
    std::size_t n = 0;
    auto data = std::make_unique<CADIO::tag_ENTITYDATA>();
    CADIO::tag_ENTITYHEADER h{};
    auto walk = [&](const char* block) {
        for (int id = CADIO::drawingFindEntity(d, data.get(), block, &h, CADIO::FIND_FIRST); id;
             id = CADIO::drawingFindEntity(d, data.get(), block, &h, CADIO::FIND_NEXT))
            ++n;
    };
    walk(nullptr);
    std::vector<std::string> names;
    CADIO::tag_BLOCKHEADER b{};
    for (int id = CADIO::drawingFindBlock(CADIO::FIND_FIRST, d, &b); id;
         id = CADIO::drawingFindBlock(CADIO::FIND_NEXT, d, &b))
        names.emplace_back(b.name);
    for (const auto& name : names)
        walk(name.c_str());
    return n;
}

std::size_t countModel(const VorIRI::Dxf& dxf)
{
    std::size_t n = 0;
    for (VorIRI::Layer* l : dxf.getLayers())
        for (VorIRI::Block* b : l->getBlocks())
            n += b->getEntities().size();
    return n;
}

// The best of a few runs of a program on path, its output thrown away.
double timeProgram(const std::string& program, const std::vector<std::string>& args, int runs = 5)
{
    double best = 1e9;
    std::vector<const char*> argv{program.c_str()};
    for (const auto& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    for (int run = 0; run < runs; ++run) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const auto t0 = Clock::now();
        if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return 0;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        best = std::min(best, seconds(t0, Clock::now()));
        posix_spawn_file_actions_destroy(&actions);
    }
    return best;
}

struct Figures {
    double load = 1e9;
    std::size_t records = 0;
    double convert = 1e9;
    std::size_t modelEntities = 0;
    double peakBytes = 0;
    double frame = 0;
    double wc = 0;
};

Figures measure(const std::string& path, std::size_t bytes, int runs)
{
    Figures f;
    f.peakBytes = peakInFreshProcess(path);
    // One untimed load first, so every timed run meets the same caches.
    for (int run = 0; run <= runs; ++run) {
        HGLOBAL d = CADIO::drawingCreate();
        const auto t0 = Clock::now();
        const int ok = CADIO::drawingLoad(d, path.c_str());
        const double load = seconds(t0, Clock::now());
        if (!ok)
            std::fprintf(stderr, "dxf_read: %s did not load\n", path.c_str());
        auto dxf = std::make_unique<VorIRI::Dxf>();
        const auto t1 = Clock::now();
        dxf->convert(d);
        const double convert = seconds(t1, Clock::now());
        if (run > 0) {
            f.load = std::min(f.load, load);
            f.convert = std::min(f.convert, convert);
        } else {
            f.records = countRecords(d);
            f.modelEntities = countModel(*dxf);
        }
        CADIO::drawingDestroy(d);
    }

    VorIRI::View view(path);
    view.initView(100, 100, 0.0, 0.0);
    // The drawing spans 100 m; fit it to the frame's height.
    const double scale = 1080.0 / 100.0;
    VorIRI::Entity::setWorldTowindowFun([scale](double& x, double& y) {
        x = x * scale + 960.0;
        y = y * scale + 540.0;
    });
    view.setActualScale(scale);
    QImage image(1920, 1080, QImage::Format_RGB32);
    const int frames = bytes > 50u * 1024 * 1024 ? 2 : 5;
    double best = 1e9;
    for (int i = 0; i < frames; ++i) {
        image.fill(Qt::white);
        QPainter painter(&image);
        VorIRI::QPainterCanvas canvas(painter);
        const auto t0 = Clock::now();
        view.draw(canvas);
        best = std::min(best, seconds(t0, Clock::now()));
    }
    f.frame = best;
    VorIRI::Entity::setWorldTowindowFun(boost::function<void(double&, double&)>());
    f.wc = timeProgram("wc", {"-l", path});
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
        // For profiling: only write a drawing of that many MB (LF).
        dxfbench::generateDrawing(argv[2], std::size_t(std::atof(argv[3]) * 1024 * 1024), "\n");
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        std::printf("%.0f\n", peakHere(argv[2]));
        return 0;
    }
    // Timed runs reuse the memory of earlier runs instead of returning it to
    // the system and faulting it in again, so they measure reading and
    // converting rather than the machine's page faults; the first, untimed
    // run of each file pays those.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    const double maxMb = argc > 1 ? std::atof(argv[1]) : 100.0;
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path() / ("dxf_read-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir, ec);
    const auto oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);   // "dxf.log" goes here

    std::printf("%-6s %-4s %9s %9s %11s %9s %11s %10s %10s %11s %9s\n", "size", "eol", "entities", "load MB/s",
                "load ent/s", "conv MB/s", "conv ent/s", "model ent", "frame ms", "peak/file", "load/wc");
    std::vector<std::pair<double, double>> perMb;   // (MB, load seconds per MB), LF files
    std::vector<std::string> dumpLines;
    const std::string dumpTool = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dxf_dump").string();
    for (double mb : {1.0, 10.0, 100.0}) {
        if (mb > maxMb)
            break;
        for (const char* eol : {"\r\n", "\n"}) {
            const std::string path = (dir / ("bench" + std::to_string(int(mb)) + (eol[0] == '\r' ? "crlf" : "lf") + ".dxf")).string();
            const auto g = dxfbench::generateDrawing(path, std::size_t(mb * 1024 * 1024), eol);
            const double fileMb = double(g.bytes) / (1024.0 * 1024.0);
            {
                std::ifstream warm(path, std::ios::binary);
                std::vector<char> buf(1 << 20);
                while (warm.read(buf.data(), std::streamsize(buf.size())) || warm.gcount() > 0) {
                }
            }
            const Figures f = measure(path, g.bytes, mb > 50 ? 2 : 3);
            const double convert = std::max(f.convert, 1e-9);
            std::printf("%-6.1f %-4s %9zu %9.1f %11.0f %9.1f %11.0f %10zu %10.1f %11.2f %9.1f\n", fileMb,
                        eol[0] == '\r' ? "CRLF" : "LF", f.records, fileMb / f.load, f.records / f.load, fileMb / convert,
                        f.modelEntities / convert, f.modelEntities, f.frame * 1000.0, f.peakBytes / double(g.bytes),
                        f.wc > 0 ? f.load / f.wc : 0.0);
            std::fflush(stdout);
            if (eol[0] == '\n')
                perMb.emplace_back(fileMb, f.load / fileMb);
            // The tool a user runs, against counting the lines, in one run.
            const double dump = timeProgram(dumpTool, {path});
            const double wc = timeProgram("wc", {"-l", path});
            char text[160];
            std::snprintf(text, sizeof text, "dxf_dump %.0f MB %s: %.1f ms; wc -l: %.1f ms; ratio %.2f", mb,
                          eol[0] == '\r' ? "CRLF" : "LF", dump * 1000.0, wc * 1000.0, dump / std::max(wc, 1e-9));
            dumpLines.push_back(text);
            std::filesystem::remove(path, ec);
        }
    }
    if (perMb.size() > 1) {
        std::printf("load time per MB (LF):");
        for (const auto& p : perMb)
            std::printf("  %.0f MB: %.2f ms", p.first, p.second * 1000.0);
        std::printf("  (largest / smallest: %.2f)\n", perMb.back().second / perMb.front().second);
    }
    for (const auto& line : dumpLines)
        std::printf("%s\n", line.c_str());
    std::filesystem::current_path(oldCwd);
    std::filesystem::remove_all(dir, ec);
    return 0;
}
