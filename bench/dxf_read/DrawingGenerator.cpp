/*
 * Writes a synthetic ASCII DXF drawing to a file and reports what it wrote. The drawing has a
 * short header, a layer table of four layers, 254 block definitions, and an ENTITIES section
 * filled unit by unit until the byte count reaches the target. Writer emits every group code and
 * value on its own line, ending each line with the caller's chosen line ending and counting the
 * bytes written. The counts in GeneratedDrawing grow as entities are written, and the total byte
 * count is set at the end. Because the random generator uses a fixed seed, the same target and
 * line ending always produce the same file.
 */
#include "bench/dxf_read/DrawingGenerator.h"

#include <cstdio>
#include <random>
#include <string>

namespace dxfbench {

namespace {

class Writer {
public:
    Writer(std::FILE* file, const std::string& eol) : mFile(file), mEol(eol) {}
    // Right-aligns the group code in three columns, as in "  0", then writes the value; every line
    // ends with mEol.
    void pair(int code, const std::string& value)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%3d", code);
        put(buf);
        put(value);
    }
    // Doubles are written with three fixed decimals, e.g. 100000.0 becomes "100000.000".
    void pair(int code, double value)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f", value);
        pair(code, std::string(buf));
    }
    std::size_t written() const { return mWritten; }

private:
    void put(const std::string& s)
    {
        std::fwrite(s.data(), 1, s.size(), mFile);
        std::fwrite(mEol.data(), 1, mEol.size(), mFile);
        // Counts line-ending bytes too, so written() measures the file size regardless of which
        // line ending was chosen.
        mWritten += s.size() + mEol.size();
    }
    std::FILE* mFile;
    std::string mEol;
    std::size_t mWritten = 0;
};

const char* kLayers[] = {"WALLS", "DOORS", "FURNITURE", "NOTES"};
// INSERTs pick block names modulo this count, so every reference names a defined block.
constexpr int kBlocks = 254;

} // namespace

GeneratedDrawing generateDrawing(const std::string& path, std::size_t targetBytes, const std::string& eol)
{
    GeneratedDrawing g;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // On an open failure, the GeneratedDrawing comes back default-constructed.
    if (!file)
        return g;
    Writer w(file, eol);
    std::mt19937 random(42);
    std::uniform_real_distribution<double> coord(0.0, 100000.0);

    w.pair(0, "SECTION");
    w.pair(2, "HEADER");
    w.pair(9, "$ACADVER");
    w.pair(1, "AC1015");
    w.pair(9, "$EXTMIN");
    w.pair(10, 0.0);
    w.pair(20, 0.0);
    w.pair(30, 0.0);
    w.pair(9, "$EXTMAX");
    w.pair(10, 100000.0);
    w.pair(20, 100000.0);
    w.pair(30, 0.0);
    w.pair(9, "$INSUNITS");
    w.pair(70, "4");
    w.pair(0, "ENDSEC");

    w.pair(0, "SECTION");
    w.pair(2, "TABLES");
    w.pair(0, "TABLE");
    w.pair(2, "LTYPE");
    w.pair(0, "LTYPE");
    w.pair(2, "CONTINUOUS");
    w.pair(70, "0");
    w.pair(0, "ENDTAB");
    w.pair(0, "TABLE");
    w.pair(2, "LAYER");
    for (int i = 0; i < 4; ++i) {
        w.pair(0, "LAYER");
        w.pair(2, kLayers[i]);
        w.pair(70, "0");
        w.pair(62, std::to_string(i + 1));
        w.pair(6, "CONTINUOUS");
    }
    w.pair(0, "ENDTAB");
    w.pair(0, "ENDSEC");

    w.pair(0, "SECTION");
    w.pair(2, "BLOCKS");
    for (int b = 0; b < kBlocks; ++b) {
        w.pair(0, "BLOCK");
        w.pair(8, "0");
        w.pair(2, "B" + std::to_string(b));
        w.pair(70, "0");
        w.pair(10, 0.0);
        w.pair(20, 0.0);
        w.pair(30, 0.0);
        for (int k = 0; k < 3; ++k) {
            w.pair(0, "LINE");
            w.pair(8, "0");
            w.pair(62, "0");
            w.pair(10, 0.0);
            w.pair(20, k * 100.0);
            w.pair(11, 500.0);
            w.pair(21, k * 100.0 + 50);
        }
        w.pair(0, "ARC");
        w.pair(8, "0");
        w.pair(10, 250.0);
        w.pair(20, 250.0);
        w.pair(40, 200.0);
        w.pair(50, 0.0);
        w.pair(51, 180.0);
        w.pair(0, "ENDBLK");
        w.pair(8, "0");
    }
    w.pair(0, "ENDSEC");

    w.pair(0, "SECTION");
    w.pair(2, "ENTITIES");
    int unit = 0;
    // The size is checked only before each unit, so the file can exceed targetBytes by up to one
    // unit; a target already reached by the header sections produces an ENTITIES section with no
    // entities.
    while (w.written() < targetBytes) {
        // One unit is about 50 KB: a polyline, 150 lines, 50 arcs, 50 INSERTs.
        w.pair(0, "LWPOLYLINE");
        w.pair(8, kLayers[unit % 4]);
        w.pair(90, "1000");
        w.pair(70, std::to_string(unit % 2));
        double x = coord(random), y = coord(random);
        // A zigzag: x grows by 10 per vertex while y moves -7, then +7, and so on, so the polyline
        // spans 9990 in x.
        for (int v = 0; v < 1000; ++v) {
            w.pair(10, x);
            w.pair(20, y);
            x += 10.0;
            y += (v % 2) ? 7.0 : -7.0;
        }
        ++g.polylines;
        for (int i = 0; i < 150; ++i) {
            w.pair(0, "LINE");
            w.pair(8, kLayers[i % 4]);
            w.pair(10, coord(random));
            w.pair(20, coord(random));
            w.pair(11, coord(random));
            w.pair(21, coord(random));
            ++g.lines;
        }
        for (int i = 0; i < 50; ++i) {
            w.pair(0, "ARC");
            w.pair(8, kLayers[i % 4]);
            w.pair(10, coord(random));
            w.pair(20, coord(random));
            w.pair(40, 300.0);
            w.pair(50, 30.0);
            w.pair(51, 300.0);
            ++g.arcs;
        }
        for (int i = 0; i < 50; ++i) {
            w.pair(0, "INSERT");
            w.pair(8, kLayers[i % 4]);
            // Spreads block references across all blocks: with unit 5 and i 10, (250 + 10) % 254 =
            // 6 names B6.
            w.pair(2, "B" + std::to_string((unit * 50 + i) % kBlocks));
            w.pair(10, coord(random));
            w.pair(20, coord(random));
            // Rotations run 0, 7, 14 and so on up to 343 for i = 49.
            w.pair(50, double(i * 7 % 360));
            ++g.inserts;
        }
        ++unit;
    }
    w.pair(0, "ENDSEC");
    w.pair(0, "EOF");
    g.bytes = w.written();
    std::fclose(file);
    return g;
}

} // namespace dxfbench
