/*
 * Times the Python earcut binding on the benchmark's polygons by handing them to a child
 * interpreter through files. timePeer writes the polygons in the layout the embedded script
 * unpacks, writes the script beside them in a folder named after the process id, runs it through
 * popen and reads one "microseconds area" line per polygon, in input order. A result is kept only
 * when every polygon produced a line; otherwise both vectors are emptied and why holds the
 * script's first word or a default text. The folder is removed before returning, also after a
 * failed run.
 */
#include "bench/triangulate/Peer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace trivexbench {

namespace {

// Reads the polygons, times each call against an empty call, prints one
// line per polygon: microseconds and covered area.
const char* kScript = R"PY(
import struct, sys, time
try:
    import numpy as np
    import mapbox_earcut as earcut
except ImportError as e:
    print("missing", e)
    sys.exit(3)
data = open(sys.argv[1], "rb").read()
at = 0
def ints(n):
    global at
    v = struct.unpack_from("<%di" % n, data, at); at += 4 * n; return v
(count,) = ints(1)
polys = []
for _ in range(count):
    (rings,) = ints(1)
    ends = np.array(ints(rings), dtype=np.uint32)
    (n,) = ints(1)
    xy = np.frombuffer(data, dtype=np.float64, count=2 * n, offset=at).reshape(n, 2).copy()
    at += 16 * n
    polys.append((xy, ends))
empty_xy = np.zeros((0, 2)); empty_ends = np.zeros(0, dtype=np.uint32)
def per_call(f, *args):
    reps = 1
    while True:
        t = time.perf_counter_ns()
        for _ in range(reps):
            f(*args)
        d = time.perf_counter_ns() - t
        if d > 2000000 or reps >= 1 << 20:
            break
        reps *= 4
    best = d / reps
    for _ in range(2):
        t = time.perf_counter_ns()
        for _ in range(reps):
            f(*args)
        best = min(best, (time.perf_counter_ns() - t) / reps)
    return best
empty = per_call(earcut.triangulate_float64, empty_xy, empty_ends)
for xy, ends in polys:
    t = per_call(earcut.triangulate_float64, xy, ends)
    tri = earcut.triangulate_float64(xy, ends).reshape(-1, 3)
    a, b, c = xy[tri[:, 0]], xy[tri[:, 1]], xy[tri[:, 2]]
    area = np.abs((b[:, 0] - a[:, 0]) * (c[:, 1] - a[:, 1]) - (b[:, 1] - a[:, 1]) * (c[:, 0] - a[:, 0])).sum() / 2
    print("%.6f %.17g" % (max(t - empty, 0.0) / 1000.0, area))
)PY";

} // namespace

PeerFigures timePeer(const std::vector<BenchPolygon>& polygons)
{
    PeerFigures f;
    // The process id keeps concurrent benchmark runs from sharing or deleting each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("bench_triangulate-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto data = dir / "polygons.bin";
    const auto script = dir / "peer.py";
    {
        // Layout: polygon count, then for each polygon the ring count, each ring end offset, the
        // point count and the x, y doubles of each point, all counts as int32; the script's ints()
        // and frombuffer read exactly this order, so changing one side means changing the other.
        std::ofstream out(data, std::ios::binary);
        auto put = [&](std::int32_t v) { out.write(reinterpret_cast<const char*>(&v), sizeof v); };
        put(static_cast<std::int32_t>(polygons.size()));
        for (const BenchPolygon& p : polygons) {
            put(static_cast<std::int32_t>(p.ringEnds.size()));
            for (int e : p.ringEnds)
                put(e);
            put(static_cast<std::int32_t>(p.points.size()));
            for (const Trivex::Vector2& v : p.points) {
                out.write(reinterpret_cast<const char*>(&v.x), sizeof v.x);
                out.write(reinterpret_cast<const char*>(&v.y), sizeof v.y);
            }
        }
        // Written inside this scope so both files are flushed and closed before the interpreter
        // opens them.
        std::ofstream(script) << kScript;
    }
    // Debian's interpreter, where the package installs the binding.
    const char* python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // Each path is single-quoted so the shell passes it as one argument even if the temporary
    // folder contains spaces.
    const std::string command = std::string(python) + " '" + script.string() + "' '" + data.string() + "'";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        double micros = 0, area = 0;
        char word[64] = {};
        // Reading stops at the first line that is not two numbers; after a failed import the
        // script prints "missing" and the error, which never parses here.
        while (std::fscanf(pipe, "%lf %lf", &micros, &area) == 2) {
            f.micros.push_back(micros);
            f.areas.push_back(area);
        }
        // Only when no figures came does the word left in the stream, such as "missing", become
        // the reason.
        if (f.micros.empty() && std::fscanf(pipe, "%63s", word) == 1)
            f.why = word;
        pclose(pipe);
    }
    // A partial result, as from a script that died midway, is discarded so callers never pair a
    // figure with the wrong polygon.
    if (f.micros.size() != polygons.size()) {
        if (f.why.empty())
            f.why = "python3-mapbox-earcut did not run";
        f.micros.clear();
        f.areas.clear();
    }
    // The error_code overload keeps a failed clean-up from throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return f;
}

} // namespace trivexbench
