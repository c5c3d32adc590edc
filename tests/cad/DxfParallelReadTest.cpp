// The ENTITIES section read in parallel stretches gives the very drawing,
// names, errors and offsets that one reading gives: every record of every
// list, byte for byte, for drawings whose stretches start after records the
// reader passes over, inside polylines, at lines that only look like a
// record start, and in files cut short or with two ENTITIES sections.

#include "cad/dxf/DrawingStore.h"
#include "cad/dxf/DxfLoadListener.h"
#include "tests/cad/DxfTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace CADIO;
using namespace dxftest;

namespace {

class Recorder : public DxfLoadListener {
public:
    void onVersion(const char* raw) override { out << "version " << raw << '\n'; }
    void onEntityName(const char* name) override { out << "name " << name << '\n'; }
    void onError(const char* message, std::uint64_t offset) override { out << "error " << message << " @" << offset << '\n'; }
    std::ostringstream out;
};

void bytes(std::ostream& out, const void* p, std::size_t n)
{
    static const char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<const unsigned char*>(p)[i];
        out << kHex[b >> 4] << kHex[b & 15];
    }
    out << '\n';
}

void entities(std::ostream& out, HGLOBAL d, const char* block)
{
    auto data = std::make_unique<tag_ENTITYDATA>();
    tag_ENTITYHEADER h{};
    std::size_t walked = 0;
    for (int id = drawingFindEntity(d, data.get(), block, &h, FIND_FIRST); id;
         id = drawingFindEntity(d, data.get(), block, &h, FIND_NEXT)) {
        ++walked;
        out << "entity " << h.type << ' ' << h.id << ' ' << h.layerId << ' ' << h.lineTypeId << ' ' << h.deleted << ' '
            << h.colour << ' ' << h.previous << ' ' << h.end << ' ';
        bytes(out, &h.thickness, sizeof h.thickness + sizeof h.lineTypeScale + sizeof h.extrusion);
        if (h.type == ENT_POLYLINE) {
            out << "vertices " << data->polyline.count << ' ' << data->polyline.flags << ' '
                << GlobalSize(data->polyline.vertices) << ' ';
            if (void* v = data->polyline.count > 0 ? GlobalLock(data->polyline.vertices) : nullptr) {
                bytes(out, v, static_cast<std::size_t>(data->polyline.count) * sizeof(tag_VERTEX));
                GlobalUnlock(data->polyline.vertices);
            } else {
                out << '\n';
            }
        } else {
            bytes(out, data.get(), entityDataSize(h.type));
        }
    }
    // The count a dump prints without walking is the walk's.
    EXPECT_EQ(drawingCountEntities(d, block), walked) << (block ? block : "top level");
}

// Everything a load leaves: its result, the listener's calls, the settings,
// tables, blocks and every record of every list.
std::string loadAll(const std::string& path)
{
    std::ostringstream out;
    HGLOBAL d = drawingCreate();
    Recorder recorder;
    out << "load " << drawingLoad(d, path.c_str(), &recorder) << '\n' << recorder.out.str();
    tag_SETTINGHEADER sh{};
    tag_SETTINGDATA sv{};
    for (int id = drawingFindSetting(d, &sv, &sh, FIND_FIRST); id; id = drawingFindSetting(d, &sv, &sh, FIND_NEXT)) {
        out << "setting " << sh.kind << ' ' << sh.id << ' ';
        bytes(out, &sv, settingDataSize(sh.kind));
    }
    auto* drawing = static_cast<tag_DRAWING*>(GlobalLock(d));
    out << "tables " << drawing->layerCount << ' ' << drawing->ltypeCount << ' ' << drawing->styleCount << ' '
        << drawing->dimstyleCount << " next id " << drawing->nextId << " dimension blocks " << drawing->dimBlockCounter
        << '\n';
    std::vector<std::string> blocks;
    for (int i = 0; i < drawing->blockCount; ++i) {
        const tag_BLOCKHEADER& b = drawing->blocks[i].header;
        out << "block " << b.id << ' ' << b.name << ' ' << int(b.flags) << ' ' << b.layerId << ' '
            << drawing->blocks[i].list.count << ' ' << drawing->blocks[i].list.used << '\n';
        blocks.push_back(b.name);
    }
    out << "top " << drawing->entities.count << ' ' << drawing->entities.used << ' ' << drawing->entities.last << '\n';
    GlobalUnlock(d);
    entities(out, d, nullptr);
    for (const auto& name : blocks) {
        out << "in " << name << '\n';
        entities(out, d, name.c_str());
    }
    drawingDestroy(d);
    return out.str();
}

// A drawing of every read type and of records the reader passes over, in
// random order; values that look like record starts where they are not.
std::string mixedDrawing(unsigned seed, int records)
{
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string s = header(0, 0, 100, 100, 4)
        + "0 SECTION 2 TABLES 0 TABLE 2 LTYPE 0 LTYPE 2 CONTINUOUS 70 0 0 ENDTAB 0 TABLE 2 LAYER "
          "0 LAYER 2 0 70 0 62 7 6 CONTINUOUS 0 LAYER 2 Walls 70 0 62 1 6 CONTINUOUS 0 ENDTAB "
          "0 TABLE 2 STYLE 0 STYLE 2 Standard 3 txt 70 0 0 ENDTAB "
          "0 TABLE 2 DIMSTYLE 0 DIMSTYLE 2 STANDARD 41 2.5 140 2.5 147 1 77 0 0 ENDTAB 0 ENDSEC ";
    std::string blocks;
    for (int b = 0; b < 6; ++b)
        blocks += "0 BLOCK 8 0 2 blk" + std::to_string(b) + " 70 0 10 0 20 0 " + line("Walls", b, 0, b, 1) + "0 ENDBLK ";
    s += section("BLOCKS", blocks);
    std::string body;
    for (int i = 0; i < records; ++i) {
        const std::string layer = pick(5) == 0 ? "walls" : (pick(2) ? "0" : "Other");
        switch (pick(11)) {
        case 0: body += line(layer, i, pick(100), 1.5, -2.25, pick(300)); break;
        case 1: body += "0 MTEXT 8 0 1 0 10 5 1 0 "; break;   // passed over; "0" values
        case 2: {
            body += "0 POLYLINE 8 " + layer + " 66 1 70 " + std::to_string(pick(2)) + " ";
            for (int v = pick(5); v > 0; --v)
                body += "0 VERTEX 8 0 10 " + std::to_string(v) + " 20 " + std::to_string(v * 2) + " 42 0.25 ";
            body += "0 SEQEND ";
            break;
        }
        case 3: {
            body += "0 LWPOLYLINE 8 " + layer + " 90 9 70 1 ";
            for (int v = pick(30); v > 0; --v)
                body += "10 " + std::to_string(v * 1.5) + " 20 " + std::to_string(v * 0.5) + " ";
            break;
        }
        case 4: body += "0 INSERT 8 0 2 " + (pick(3) ? "blk" + std::to_string(pick(8)) : std::string("*D1")) + " 10 1 20 2 41 2 50 30 "; break;
        case 5:
            body += "0 DIMENSION 8 0 2 " + (pick(2) ? std::string("''") : "*D" + std::to_string(pick(4)))
                + " 3 STANDARD 10 0 20 5 13 0 23 0 14 10 24 0 53 0 1 '' ";
            break;
        case 6: body += "0 TEXT 8 " + layer + " 10 1 20 1 40 2.5 1 LINE 7 Standard 72 1 73 2 "; break;
        case 7: body += "0 ARC 8 " + layer + " 10 1 20 1 40 2.5 50 10 51 350 "; break;
        case 8: body += "0 CIRCLE 8 " + layer + " 39 2 48 0.5 10 1 20 1 40 2.5 "; break;
        case 9: body += "0 ELLIPSE 8 0 10 1 20 1 11 2 21 0 40 0.5 41 0 42 6.28 0 SOLID 10 1 20 1 11 2 12 1 13 4 "; break;
        default: body += "0 POINT 8 0 10 1 20 1 0 SEQEND "; break;
        }
    }
    return s + section("ENTITIES", body) + "0 EOF ";
}

// The first line where two loads differ ("" when they do not).
std::string firstDifference(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    std::string l, m;
    for (int n = 1;; ++n) {
        const bool more = static_cast<bool>(std::getline(x, l));
        const bool other = static_cast<bool>(std::getline(y, m));
        if (!more && !other)
            return "";
        if (more != other || l != m)
            return "line " + std::to_string(n) + ": \"" + (more ? l : "(end)") + "\" against \"" + (other ? m : "(end)") + "\"";
    }
}

class ParallelRead : public ::testing::Test {
protected:
    void TearDown() override { detail::setEntityChunkForTests(0); }

    // The load one way, then in stretches of each size: all the same.
    void expectSameInStretches(const std::string& bytes, const std::string& what)
    {
        const std::string path = mDir.path() + "/drawing.dxf";
        writeFile(path, bytes);
        detail::setEntityChunkForTests(0);
        const std::string once = loadAll(path);
        for (std::uint64_t chunk : {1u, 64u, 300u, 4096u}) {
            detail::setEntityChunkForTests(chunk);
            EXPECT_EQ(firstDifference(once, loadAll(path)), "") << what << " in stretches of " << chunk << " bytes";
        }
    }

    TempDir mDir;
};

TEST_F(ParallelRead, GivesTheDrawingOfOneReading)
{
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const std::string tokens = mixedDrawing(seed, 400);
        expectSameInStretches(dxfText(tokens, "\r\n"), "CR LF, seed " + std::to_string(seed));
        expectSameInStretches(dxfText(tokens, "\n"), "LF, seed " + std::to_string(seed));
        expectSameInStretches(dxfText(tokens, "\r"), "CR, seed " + std::to_string(seed));
    }
}

TEST_F(ParallelRead, StopsWhereOneReadingStops)
{
    const std::string text = dxfText(mixedDrawing(7, 300), "\r\n");
    const std::size_t entities = text.find("ENTITIES");
    ASSERT_NE(entities, std::string::npos);
    const std::size_t middle = entities + (text.size() - entities) / 2;
    const std::size_t cut = text.find("\r\n", middle) + 2;
    const struct {
        std::string bytes;
        const char* what;
    } cases[] = {
        {text.substr(0, middle), "cut inside a line"},
        {text.substr(0, cut), "cut between lines"},
        // A code line that is no number ends the section there.
        {text.substr(0, cut) + "LINE\r\n  0\r\nLINE\r\n" + text.substr(cut), "a code line of text"},
        // A second ENTITIES section after the first.
        {text.substr(0, cut) + "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + text.substr(cut), "two sections"},
        // A pair with a code that is not 0 where a record should start.
        {text.substr(0, cut) + " 10\r\n1.5\r\n" + text.substr(cut), "no record start"},
    };
    for (const auto& c : cases)
        expectSameInStretches(c.bytes, c.what);
}

TEST_F(ParallelRead, LargeFilesAreReadInStretchesOfTheirOwn)
{
    // Over the size where stretches start, with the stretch sizes a load
    // chooses itself.
    const std::string path = mDir.path() + "/large.dxf";
    writeFile(path, dxfText(mixedDrawing(11, 30000), "\n"));
    const std::string parallel = loadAll(path);
    detail::setEntityChunkForTests(std::uint64_t(1) << 40);   // one stretch: one reading
    EXPECT_EQ(firstDifference(loadAll(path), parallel), "");
}

} // namespace
