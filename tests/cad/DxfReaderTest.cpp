// The pair reader: numbers independent of the locale, every line ending,
// bounded lines, header variables, tables and files that are not text DXF.

#include "cad/dxf/DrawingStore.h"
#include "cad/dxf/DxfLoadListener.h"
#include "cad/dxf/DxfNumber.h"
#include "cad/dxf/DxfReader.h"
#include "tests/cad/DxfTestFiles.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace CADIO;
using namespace dxftest;

namespace {

// Holds the handle from loadEngine and destroys it when the scope ends, so an ASSERT that returns
// early still frees the drawing; a null handle, which loadEngine returns on a failed load, is
// skipped.
struct Engine {
    HGLOBAL handle = nullptr;
    ~Engine()
    {
        if (handle)
            drawingDestroy(handle);
    }
};

// Walks the LAYER table from FIND_FIRST through FIND_NEXT until the search returns 0, joining the
// names with a trailing ';' each, so layers A and B give "A;B;" and an empty table gives "".
std::string layerNames(HGLOBAL d)
{
    std::string names;
    tag_LAYER layer{};
    for (int id = drawingFindTableEntry(d, TAB_LAYER, FIND_FIRST, &layer); id;
         id = drawingFindTableEntry(d, TAB_LAYER, FIND_NEXT, &layer))
        names += std::string(layer.name) + ";";
    return names;
}

// Keeps only the LINE records of the top-level list (null block name), in walk order; one entity
// data buffer is reused for every step of the search.
std::vector<tag_LINE> topLines(HGLOBAL d)
{
    std::vector<tag_LINE> lines;
    auto data = std::make_unique<tag_ENTITYDATA>();
    tag_ENTITYHEADER h{};
    for (int id = drawingFindEntity(d, data.get(), nullptr, &h, FIND_FIRST); id;
         id = drawingFindEntity(d, data.get(), nullptr, &h, FIND_NEXT))
        if (h.type == ENT_LINE)
            lines.push_back(data->line);
    return lines;
}

// Returns true as soon as a setting of the given kind is reached, leaving that setting's data in
// out; false after every setting has been visited.
bool findSetting(HGLOBAL d, int kind, tag_SETTINGDATA& out)
{
    tag_SETTINGHEADER h{};
    for (int id = drawingFindSetting(d, &out, &h, FIND_FIRST); id; id = drawingFindSetting(d, &out, &h, FIND_NEXT))
        if (h.kind == kind)
            return true;
    return false;
}

// Keeps only the last message given to onError and drops the offset; tests search the message for
// a word that gives the reason.
class ErrorListener : public DxfLoadListener {
public:
    void onError(const char* message, std::uint64_t) override { error = message; }
    std::string error;
};

// Two layers on CONTINUOUS with one line each; the fractions 1.5 and 8.25 let the line-ending and
// locale tests check the first and the last coordinate read.
const std::string kTwoLayers = tables({"CONTINUOUS"}, {"A:1:CONTINUOUS", "B:2:CONTINUOUS"})
    + section("ENTITIES", line("A", 1.5, 2, 3, 4) + line("B", 5, 6, 7, 8.25)) + "0 EOF";

} // namespace

// The cases require that leading blanks and '+' are accepted and that reading stops at the first
// character that is not part of a number ("12abc" gives 12). Text with no number gives 0.
// Exponents beyond the range clamp to the largest finite double with its sign, and "1e-400" gives
// 0.
TEST(DxfNumber, ParsesIndependentlyOfFormAndRange)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"0.5", 0.5}, {"  -1.0E+20", -1.0e20}, {"+3", 3.0}, {"12abc", 12.0}, {"abc", 0.0}, {"", 0.0},
        {"1e400", std::numeric_limits<double>::max()}, {"-1e400", -std::numeric_limits<double>::max()},
        {"1e-400", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDouble(c.text), c.value) << c.text;
}

TEST(DxfNumber, EveryPlainDecimalReadsAsTheCorrectlyRoundedValue)
{
    // Plain decimals take a short road; it must give what a full
    // conversion gives, to the last bit, at every length and place of the point.
    std::mt19937_64 random(17);
    for (int i = 0; i < 200000; ++i) {
        // 1 to 19 digits reaches past 2^53 (16 digits), beyond which not every integer is exact in
        // a double.
        const int digits = 1 + int(random() % 19);
        std::string text = random() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d)
            text += char('0' + random() % 10);
        // point runs from -1 to digits: -1 writes no point, 0 puts it at the end ("123."), and
        // digits puts it before every digit. E.g. "123" with point 1 becomes "12.3".
        const int point = int(random() % (digits + 2)) - 1;
        if (point >= 0)
            text.insert(text.size() - std::size_t(point), ".");
        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        ASSERT_EQ(parseDouble(text.c_str()), expected) << text;
        // Checked apart from the value because -0.0 == 0.0 compares equal; "-0" or "-000" must
        // still come back as negative zero.
        ASSERT_EQ(std::signbit(parseDouble(text.c_str())), std::signbit(expected)) << text;
    }
    // Hand-picked edges: negative zeros, a point at either end, 2^53 + 1 that must round to an
    // even value, the largest double's digits, a subnormal, and texts where reading stops at a
    // second point or at a blank.
    for (const char* text : {"0.1", "-0", "-0.000", "1.", ".5", "-.5", "9007199254740993", "123456789012345.6",
                             "0.30000000000000004", "1.7976931348623157", "5e-324", "12.5.3", "7 e5"}) {
        char* end = nullptr;
        EXPECT_EQ(parseDouble(text), std::strtod(text, &end)) << text;
    }
    int code = 0;
    // Group codes with leading zeros or a trailing blank must be accepted and give the same value
    // atoi gives.
    for (const char* text : {"0", "10", "0010", "999", "1071", "10000", "-1", "5 "}) {
        ASSERT_TRUE(parseGroupCode(text, code)) << text;
        EXPECT_EQ(code, std::atoi(text)) << text;
    }
}

// The fraction is dropped toward zero (-7.9 gives -7), an exponent still counts ("1.0E+20" gives
// 1e20), and -0.5 must give positive zero.
TEST(DxfNumber, IntegerPartsTruncateTowardZero)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"1234.9", 1234.0}, {"-0.5", 0.0}, {"-7.9", -7.0}, {"1.0E+20", 1.0e20}, {"5", 5.0}};
    for (const Case& c : cases)
        EXPECT_EQ(parseIntegerPart(c.text), c.value) << c.text;
    EXPECT_FALSE(std::signbit(parseIntegerPart("-0.5")));
    // parseInt clamps to the bounds it is given instead of wrapping, so 70000 becomes 32767; a
    // fraction truncates as in parseIntegerPart.
    EXPECT_EQ(parseInt("70000", -32768, 32767), 32767);
    EXPECT_EQ(parseInt("-3.7", -32768, 32767), -3);
}

// Unlike values, a group code must be a whole integer with only surrounding blanks. Empty text, a
// fraction, trailing text or a number beyond int range makes parseGroupCode return false.
TEST(DxfNumber, GroupCodesAreWholeIntegers)
{
    int code = -1;
    EXPECT_TRUE(parseGroupCode("  10", code));
    EXPECT_EQ(code, 10);
    EXPECT_TRUE(parseGroupCode("0 ", code));
    EXPECT_EQ(code, 0);
    for (const char* bad : {"abc", "", "10 x", "1.5", "99999999999"})
        EXPECT_FALSE(parseGroupCode(bad, code)) << bad;
}

// The same tokens are written with CR LF, CR alone and LF alone; each must give both layers in
// table order and the same coordinates.
TEST(DxfReader, EveryLineEndingReadsTheSame)
{
    for (const char* eol : {"\r\n", "\r", "\n"}) {
        TempDir dir;
        Engine e{loadEngine(dir, kTwoLayers, eol)};
        // The message prints the ending's two character codes; for a one-character ending the
        // second is the terminating 0.
        ASSERT_TRUE(e.handle) << "line ending " << int(eol[0]) << int(eol[1]);
        EXPECT_EQ(layerNames(e.handle), "A;B;");
        const auto lines = topLines(e.handle);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].start[0], 1.5);
        EXPECT_EQ(lines[1].end[1], 8.25);
    }
}

TEST(DxfReader, ReadsNumbersTheSameUnderACommaDecimalLocale)
{
    TempDir dir;
    std::vector<tag_LINE> lines;
    {
        // The drawing is loaded and its lines copied while the comma-decimal locale is active, and
        // the checks run after the block ends, so 1.5 and 8.25 must keep their fractions even
        // though the locale would write them with a comma.
        ScopedCommaLocale comma;
        if (!comma.active())
            GTEST_SKIP() << "no comma-decimal locale available";
        Engine e{loadEngine(dir, kTwoLayers)};
        ASSERT_TRUE(e.handle);
        lines = topLines(e.handle);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].start[0], 1.5);
    EXPECT_EQ(lines[1].end[1], 8.25);
}

TEST(DxfReader, OverlongLinesAreCutAndPairsStayInStep)
{
    // Both lengths exceed the name size, and the 9000-character value under code 999 sits before
    // the layer pair of the same LINE record.
    const std::string longName(3000, 'N');
    const std::string longValue(9000, 'x');
    TempDir dir;
    Engine e{loadEngine(dir, tables({"CONTINUOUS"}, {longName + ":1:CONTINUOUS"})
                                 + section("ENTITIES", "0 LINE 999 " + longValue + " 8 " + longName
                                                           + " 10 1 20 2 11 3 21 4")
                                 + "0 EOF")};
    ASSERT_TRUE(e.handle);
    // The name is kept cut to kNameSize - 1 characters. The entity's equally cut layer name must
    // still resolve to that layer, which is checked by the non-zero layerId.
    EXPECT_EQ(layerNames(e.handle), std::string(kNameSize - 1, 'N') + ";");
    const auto lines = topLines(e.handle);
    ASSERT_EQ(lines.size(), 1u);
    // A correct end y on the line after the long values shows the code and value lines stayed
    // paired.
    EXPECT_EQ(lines[0].end[1], 4.0);
    tag_ENTITYHEADER h{};
    auto data = std::make_unique<tag_ENTITYDATA>();
    ASSERT_TRUE(drawingFindEntity(e.handle, data.get(), nullptr, &h, FIND_FIRST));
    EXPECT_NE(h.layerId, 0);
}

TEST(DxfReader, HeaderVariablesAndVersionTexts)
{
    TempDir dir;
    // $EXTMAX lists 30 before 10 and 20, so each coordinate must be taken by its code rather than
    // its position. The extents keep only their integer part: 1234.9 gives 1234 and -0.5 gives 0.
    Engine e{loadEngine(dir, "0 SECTION 2 HEADER 9 $ACADVER 1 AC1009 9 $INSUNITS 70 6 9 $EXTMIN 10 -0.5 20 3 30 0 "
                             "9 $EXTMAX 30 7 10 1234.9 20 1.0E+20 0 ENDSEC "
                             + section("ENTITIES", line("0", 0, 0, 1, 1)) + "0 EOF")};
    ASSERT_TRUE(e.handle);
    tag_SETTINGDATA v{};
    ASSERT_TRUE(findSetting(e.handle, SET_CADVER, v));
    EXPECT_STREQ(v.version.text, "R11");
    ASSERT_TRUE(findSetting(e.handle, SET_EXTMAX, v));
    EXPECT_EQ(v.point.x, 1234.0);
    EXPECT_EQ(v.point.y, 1.0e20);
    EXPECT_EQ(v.point.z, 7.0);
    ASSERT_TRUE(findSetting(e.handle, SET_EXTMIN, v));
    EXPECT_EQ(v.point.x, 0.0);
    ASSERT_TRUE(findSetting(e.handle, SET_INSUNITS, v));
    EXPECT_EQ(v.value, 6);
    EXPECT_EQ(topLines(e.handle).size(), 1u);   // reading goes on after the header

    struct Version {
        const char* raw;
        const char* text;
    } versions[] = {{"AC1006", "R10"}, {"AC1009", "R11"}, {"AC1012", "R13"}, {"AC1014", "R14"},
                    {"AC1015", "AutoCAD 2000"}, {"AC1018", "AutoCAD 2004"},
                    {"AC1021", "The version of the dxf file is too high!Good luck!"}};
    for (const Version& ver : versions)
        EXPECT_STREQ(versionText(ver.raw), ver.text);
}

// The tables name Walls and Continuous, while the entities use WALLS, walls and continuous; every
// entity must still get a non-zero layer id.
TEST(DxfReader, SymbolNamesResolveIgnoringCase)
{
    TempDir dir;
    Engine e{loadEngine(dir, tables({"Continuous"}, {"Walls:3:CONTINUOUS"})
                                 + section("ENTITIES", line("WALLS", 0, 0, 1, 1) + "0 LINE 8 walls 6 continuous 10 0 20 0 11 1 21 1")
                                 + "0 EOF")};
    ASSERT_TRUE(e.handle);
    auto data = std::make_unique<tag_ENTITYDATA>();
    tag_ENTITYHEADER h{};
    for (int id = drawingFindEntity(e.handle, data.get(), nullptr, &h, FIND_FIRST); id;
         id = drawingFindEntity(e.handle, data.get(), nullptr, &h, FIND_NEXT))
        EXPECT_NE(h.layerId, 0);
    // h is read after the walk has ended; the last line in the section is the one that names
    // 'continuous' under code 6.
    EXPECT_NE(h.lineTypeId, 0);
}

TEST(DxfReader, TablesEmptyOrUnknownArePassedOverAndEntriesStayInTheirTable)
{
    // An empty LTYPE table must not pick up the LAYER entries' neighbours,
    // and the LAYER search must not run on into the STYLE table.
    TempDir dir;
    // The LAYER table declares 0 entries and holds none, so no layer names are found. The STYLE
    // table after it must still give STANDARD, and the VPORT table must not stop the read.
    Engine e{loadEngine(dir, "0 SECTION 2 TABLES 0 TABLE 2 VPORT 70 1 0 VPORT 2 *ACTIVE 0 ENDTAB "
                             "0 TABLE 2 LTYPE 70 1 0 LTYPE 2 CONTINUOUS 70 0 0 ENDTAB "
                             "0 TABLE 2 LAYER 70 0 0 ENDTAB "
                             "0 TABLE 2 STYLE 70 1 0 STYLE 2 STANDARD 3 txt 0 ENDTAB 0 ENDSEC "
                             + section("ENTITIES", line("0", 0, 0, 1, 1)) + "0 EOF")};
    ASSERT_TRUE(e.handle);
    EXPECT_EQ(layerNames(e.handle), "");
    tag_STYLE style{};
    EXPECT_TRUE(drawingFindTableEntry(e.handle, TAB_STYLE, FIND_FIRST, &style));
    EXPECT_STREQ(style.name, "STANDARD");
    EXPECT_EQ(topLines(e.handle).size(), 1u);
}

// Each input must make drawingLoad return 0 and send onError a message containing the listed word.
// The binary case is the 22-byte first line followed by zero bytes.
TEST(DxfReader, LoadFailsCleanlyWithAReason)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"missing line type", dxfText(tables({"CONTINUOUS"}, {"A:1:DASHED"}) + "0 EOF"), "DASHED"},
        {"layer without line type", dxfText("0 SECTION 2 TABLES 0 TABLE 2 LAYER 0 LAYER 2 A 62 1 0 ENDTAB 0 ENDSEC 0 EOF"), "line type"},
        {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string(64, '\0'), "binary"},
        {"not a DXF", "hello\nworld\n", "SECTION"},
        {"empty file", "", "SECTION"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("bad.dxf"), c.bytes);
        HGLOBAL d = drawingCreate();
        ErrorListener listener;
        EXPECT_EQ(drawingLoad(d, dir.file("bad.dxf").c_str(), &listener), 0) << c.what;
        EXPECT_NE(listener.error.find(c.reason), std::string::npos) << c.what << ": " << listener.error;
        drawingDestroy(d);
    }
    HGLOBAL d = drawingCreate();
    // A path that does not exist, loaded without a listener argument, must also return 0.
    EXPECT_EQ(drawingLoad(d, "/nonexistent/none.dxf"), 0);
    drawingDestroy(d);
}

TEST(DxfReader, AFileCutInsideASectionIsDamaged)
{
    const std::string full = dxfText(tables({"CONTINUOUS"}, {"A:1:CONTINUOUS"})
                                     + "0 SECTION 2 ENTITIES " + line("A", 1, 1, 2, 2) + line("A", 3, 3, 4, 4) + "0 ENDSEC 0 EOF",
                                     "\n");
    const std::size_t lastEndsec = full.rfind("ENDSEC");
    const auto count = [](const std::string& text, const std::string& word) {
        std::size_t n = 0;
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            ++n;
        return n;
    };
    // Cut anywhere: refused with a reason while a section is open (or none
    // was begun), accepted between two sections.
    for (std::size_t cut = 1; cut < lastEndsec + 6; ++cut) {
        const std::string part = full.substr(0, cut);
        // Counting whole words decides the expectation: no SECTION yet, or more SECTION than
        // ENDSEC, means a section is still open. E.g. a cut just after the TABLES section's ENDSEC
        // has one of each and must load with result 1 and no error.
        const bool damaged = count(part, "SECTION") == 0 || count(part, "SECTION") > count(part, "ENDSEC");
        TempDir dir;
        writeFile(dir.file("cut.dxf"), part);
        HGLOBAL d = drawingCreate();
        ErrorListener listener;
        EXPECT_EQ(drawingLoad(d, dir.file("cut.dxf").c_str(), &listener), damaged ? 0 : 1) << cut;
        EXPECT_EQ(listener.error.empty(), !damaged) << cut;
        drawingDestroy(d);
    }
    // A missing EOF after the last ENDSEC, with or without its line end, is accepted.
    for (std::size_t cut : {lastEndsec + 6, lastEndsec + 7, full.size() - 1}) {
        TempDir dir;
        writeFile(dir.file("cut.dxf"), full.substr(0, cut));
        HGLOBAL d = drawingCreate();
        ASSERT_EQ(drawingLoad(d, dir.file("cut.dxf").c_str()), 1) << cut;
        EXPECT_EQ(topLines(d).size(), 2u) << cut;
        drawingDestroy(d);
    }
}

// A folder, a FIFO, a character device, a missing file and an unreadable file must each be refused
// with a reason. Opening a FIFO for reading waits for a writer and /dev/zero never ends, so a
// reader that opened them like files would hang here.
TEST(DxfReader, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe.dxf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    writeFile(dir.file("locked.dxf"), dxfText(kTwoLayers));
    // Mode 0 clears every permission bit, so an ordinary user's open for reading fails with
    // Permission denied.
    chmod(dir.file("locked.dxf").c_str(), 0);
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.path(), "folder"},
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir.file("missing.dxf"), "No such file"},
        {dir.file("locked.dxf"), "Permission denied"},
    };
    for (const Case& c : cases) {
        if (std::string(c.reason) == "Permission denied" && geteuid() == 0)
            continue; // the superuser reads every file
        HGLOBAL d = drawingCreate();
        ErrorListener listener;
        EXPECT_EQ(drawingLoad(d, c.path.c_str(), &listener), 0) << c.path;
        EXPECT_NE(listener.error.find(c.reason), std::string::npos) << c.path << ": " << listener.error;
        drawingDestroy(d);
    }
}

TEST(DxfReader, GarbageGroupCodeEndsTheSection)
{
    TempDir dir;
    // The group-code line "junk" is not a number, so it ends the first ENTITIES section there. The
    // line after it is dropped, and the next ENTITIES section is still read, leaving the lines at
    // 1 and 5.
    Engine e{loadEngine(dir, "0 SECTION 2 ENTITIES " + line("0", 1, 1, 2, 2) + "junk x " + line("0", 3, 3, 4, 4)
                                 + "0 ENDSEC " + section("ENTITIES", line("0", 5, 5, 6, 6)) + "0 EOF")};
    ASSERT_TRUE(e.handle);
    const auto lines = topLines(e.handle);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].start[0], 1.0);
    EXPECT_EQ(lines[1].start[0], 5.0);
}
