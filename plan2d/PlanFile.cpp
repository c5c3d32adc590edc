/*
 * Turns a PlanModel into the plan text file and back. Writing builds the whole text in a string
 * through LineWriter, which also tracks whether every value stays inside the bounds the reader
 * enforces, so nothing reaches the stream or file unless the plan would read back. Reading pulls
 * whitespace-separated tokens through TokenReader into PlanParser, which keeps only the first
 * failure with the line it occurred on. readInto walks the header, counts, walls, windows and
 * doors in that fixed order. Loading parses into a fresh model and copies it into the caller's
 * plan only on success.
 */
#include "plan2d/PlanFile.h"

#include "plan2d/PlanLimits.h"
#include "plan2d/PlanModel.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/RegularFile.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>
#include <vector>


namespace {

// Numbers are formatted with to_chars, which ignores the locale.
void putInt(std::string& s, long v)
{
    // 32 characters exceed the digits and sign of any long, so to_chars has room for every value
    // here.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

void putFloat(std::string& s, float v)
{
    char buf[80];
    // Fixed notation with six decimals, so 2.5f is written as 2.500000.
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v),
                                 std::chars_format::fixed, 6);
    s.append(buf, r.ptr);
}

// Appends space-separated values to one string, line by line; fits_ is sticky, so one
// out-of-bounds value anywhere makes fits() false for the whole plan.
class LineWriter
{
public:
    explicit LineWriter(std::string& out) : out_(out) {}
    LineWriter& i(long v) { sep(); putInt(out_, v); return *this; }
    // A value and the bounds the reader holds it to.
    LineWriter& f(float v, float lo, float hi)
    {
        fits_ = fits_ && PlanLimits::within(v, lo, hi);
        sep();
        putFloat(out_, v);
        return *this;
    }
    LineWriter& coordinate(float v) { return f(v, -PlanLimits::kMaxCoordinate, PlanLimits::kMaxCoordinate); }
    LineWriter& direction(float v) { return f(v, -PlanLimits::kMaxDirection, PlanLimits::kMaxDirection); }
    LineWriter& length(float v) { return f(v, 0.f, PlanLimits::kMaxLength); }
    // Resets first_ so the next value starts its line without a leading space.
    void endLine() { out_ += '\n'; first_ = true; }
    bool fits() const { return fits_; }

private:
    void sep()
    {
        if (!first_)
            out_ += ' ';
        first_ = false;
    }
    std::string& out_;
    bool first_ = true;
    bool fits_ = true;
};

// Builds the full text, then reports whether it may be used: false when the plan has no walls
// (text left empty), or when any value or the count of walls, windows or doors is beyond
// PlanLimits, in which case the text is complete but the callers discard it.
bool formatPlan(const PlanModel& plan, std::string& text)
{
    if (plan.walls().empty())
        return false;
    // The counts line needs the opening totals up front, so all walls are walked once before
    // anything is written.
    long windows = 0, doors = 0;
    for (const auto& [id, w] : plan.walls()) {
        windows += static_cast<long>(w.windows.size());
        doors += static_cast<long>(w.doors.size());
    }
    LineWriter line(text);
    line.i(1).i(2).i(3).endLine();
    line.i(static_cast<long>(plan.walls().size())).i(windows).i(doors).endLine();

    // Maps wall id to the number of its line; walls are numbered in the order plan.walls() yields
    // them, and the opening loops below walk the same order. With walls of ids 3 and 7, indexOf is
    // {3:0, 7:1} and a window on wall 7 writes 1 as its wall.
    std::map<int, long> indexOf;
    long index = 0;
    for (const auto& [id, w] : plan.walls()) {
        // Only the corner positions are written, so corner ids never reach the file.
        const PlanCorner a = plan.getCorner(w.corner1);
        const PlanCorner b = plan.getCorner(w.corner2);
        line.i(index).coordinate(a.x).coordinate(a.y).coordinate(b.x).coordinate(b.y).length(w.thickness)
            .length(w.height).endLine();
        indexOf[id] = index++;
    }
    // Window lines and door lines each number from 0 again, as readIndex expects for each section.
    index = 0;
    for (const auto& [id, w] : plan.walls())
        for (const PlanWindow& o : w.windows)
            line.i(index++).i(indexOf[id]).coordinate(o.x).coordinate(o.y).direction(o.dx).direction(o.dy)
                .length(o.width).length(o.depth).length(o.height).length(o.sill).endLine();
    index = 0;
    for (const auto& [id, w] : plan.walls())
        for (const PlanDoor& o : w.doors)
            line.i(index++).i(indexOf[id]).coordinate(o.x).coordinate(o.y).direction(o.dx).direction(o.dy)
                .length(o.width).length(o.width2).length(o.height).i(o.side ? 1 : 0).i(o.facing ? 1 : 0).endLine();
    return line.fits() && plan.walls().size() <= static_cast<std::size_t>(PlanLimits::kMaxWalls) &&
           windows <= PlanLimits::kMaxOpenings && doors <= PlanLimits::kMaxOpenings;
}

// Whitespace-separated tokens with the line each starts on.
class TokenReader
{
public:
    // Reads the stream buffer directly, one character at a time, so the stream's own formatting
    // and locale play no part.
    explicit TokenReader(std::istream& in) : buf_(in.rdbuf()) {}

    // False at the end of the input, or for a token too long to be a number.
    bool next(std::string& token)
    {
        token.clear();
        // A stream with no buffer yields no tokens.
        if (!buf_)
            return false;
        int c = buf_->sgetc();
        // The unsigned char cast keeps isspace defined for bytes above 127. Newlines are counted
        // only while skipping whitespace, which is enough because a token never contains one.
        while (c != EOF && std::isspace(static_cast<unsigned char>(c))) {
            if (c == '\n')
                ++line_;
            c = buf_->snextc();
        }
        // A token's line is the one holding its first character, so errors point at the offending
        // value.
        tokenLine_ = line_;
        while (c != EOF && !std::isspace(static_cast<unsigned char>(c))) {
            // A 65th character stops the read with the 64 read so far still in token, which take()
            // uses to tell an over-long value from the end of input.
            if (token.size() >= kMaxToken)
                return false;
            token += static_cast<char>(c);
            c = buf_->snextc();
        }
        // Empty only at the end of input, because leading whitespace was skipped first.
        return !token.empty();
    }
    int line() const { return tokenLine_; }

private:
    static constexpr std::size_t kMaxToken = 64;
    std::streambuf* buf_;
    int line_ = 1;
    int tokenLine_ = 1;
};

// Holds the token stream, the last token read and result, the first failure; each read method
// returns false on failure, so a line's reads can be chained and the first false stops the line.
class PlanParser
{
public:
    explicit PlanParser(std::istream& in) : tokens_(in) {}

    bool readInt(int& v) { return readNumber(v, "not a whole number"); }

    bool readFloat(float& v)
    {
        if (!readNumber(v, "not a number"))
            return false;
        // from_chars accepts inf and nan spellings, so a successful parse can still be non-finite.
        if (!std::isfinite(v))
            return fail("not a finite number: \"" + token_ + "\"");
        return true;
    }

    // A finite number within lo..hi; beyond them the line is refused like
    // one that does not read.
    bool readFloat(float& v, float lo, float hi)
    {
        if (!readFloat(v))
            return false;
        if (!PlanLimits::within(v, lo, hi))
            return fail("a value out of bounds: \"" + token_ + "\"");
        return true;
    }

    // The values of a line, one per letter of `kinds`, each within its
    // kind's bounds: 'c' a coordinate, 'd' a direction component, 'l' a
    // length (thickness, height, width, depth, sill).
    bool readFloats(float* v, const char* kinds)
    {
        using namespace PlanLimits;
        // Each letter picks the bounds; any letter other than c or d is read as a length. "ccccll"
        // reads four coordinates, then thickness and height within 0..kMaxLength.
        for (int k = 0; kinds[k]; ++k) {
            const bool ok = kinds[k] == 'c'   ? readFloat(v[k], -kMaxCoordinate, kMaxCoordinate)
                            : kinds[k] == 'd' ? readFloat(v[k], -kMaxDirection, kMaxDirection)
                                              : readFloat(v[k], 0.f, kMaxLength);
            if (!ok)
                return false;
        }
        return true;
    }

    // The leading running index of a line, which must be `expected`.
    bool readIndex(int expected)
    {
        int v;
        if (!readInt(v))
            return false;
        if (v != expected)
            return fail("index " + std::to_string(v) + " where " + std::to_string(expected) +
                        " belongs");
        return true;
    }

    // Only the first message is kept, with the line of the token read last, so later failures up
    // the call chain do not overwrite it; returning false lets a read method end on it directly.
    bool fail(std::string message)
    {
        if (result.message.empty()) {
            result.line = tokens_.line();
            result.message = std::move(message);
        }
        return false;
    }

    // Public so readInto and readPlan can set ok and read back the line and message.
    PlanReadResult result;

private:
    // The next token as a whole number of type T (a leading '+' allowed).
    template <class T>
    bool readNumber(T& v, const char* what)
    {
        if (!take())
            return false;
        const char* b = token_.data();
        const char* e = b + token_.size();
        // from_chars rejects a leading '+', so it is stepped over here; a lone "+" then leaves b
        // equal to e and fails.
        if (*b == '+')
            ++b;
        const auto r = std::from_chars(b, e, v);
        // Besides a parse error or a value out of T's range, trailing characters fail too: for
        // "12x" parsing stops at x, so ptr is not e.
        if (r.ec != std::errc() || r.ptr != e || b == e)
            return fail(std::string(what) + ": \"" + token_ + "\"");
        return true;
    }

    bool take()
    {
        if (tokens_.next(token_))
            return true;
        // The token is empty only at the end of input; a non-empty one means next() stopped on the
        // length limit.
        return fail(token_.empty() ? "the file ends early" : "a value is too long");
    }

    TokenReader tokens_;
    std::string token_;
};

bool readInto(PlanParser& p, PlanModel& plan)
{
    // The three header numbers need only read as whole numbers; their values are not compared.
    int header[3];
    for (int& h : header)
        if (!p.readInt(h))
            return false;
    // The plan is cleared only after the header reads, so a file whose first numbers fail leaves
    // it as it was.
    plan.clear();
    int walls, windows, doors;
    if (!p.readInt(walls) || !p.readInt(windows) || !p.readInt(doors))
        return false;
    // Counts are checked before any wall line is read, so a bad count is reported on the counts
    // line.
    if (walls < 0 || windows < 0 || doors < 0)
        return p.fail("a count is negative");
    if (walls > PlanLimits::kMaxWalls || windows > PlanLimits::kMaxOpenings || doors > PlanLimits::kMaxOpenings)
        return p.fail("a count out of bounds");

    std::vector<int> wallOf; // file index -> wall id, -1 for a skipped wall
    for (int i = 0; i < walls; ++i) {
        float v[6];
        if (!p.readIndex(i) || !p.readFloats(v, "ccccll"))
            return false;
        // Height is passed as 0 and set afterwards, only for a wall that was added. A -1 id is
        // still pushed into wallOf, so file numbers stay aligned with wallOf positions.
        const int id = plan.addWallBetween({v[0], v[1]}, {v[2], v[3]}, v[4], 0.f);
        if (id != -1)
            plan.setWallHeight(id, v[5]);
        wallOf.push_back(id);
    }
    // Maps an opening's wall number to a wall id; the range check against walls keeps the lookup
    // within wallOf's walls entries, and a skipped wall yields -1.
    auto wallIndex = [&](int& id) {
        int index;
        if (!p.readInt(index))
            return false;
        if (index < 0 || index >= walls)
            return p.fail("wall index " + std::to_string(index) + " names no wall");
        id = wallOf[static_cast<std::size_t>(index)];
        return true;
    };
    for (int i = 0; i < windows; ++i) {
        int id;
        float v[8]; // x, y, dx, dy, width, depth, height, sill
        if (!p.readIndex(i) || !wallIndex(id) || !p.readFloats(v, "ccddllll"))
            return false;
        // The record takes width and depth before the direction while the file stores the
        // direction first, hence v[4] and v[5] ahead of v[2] and v[3]; height and sill are set
        // only when a record comes back.
        if (PlanWindow* w = plan.addWindowRecord(id, v[0], v[1], v[4], v[5], v[2], v[3])) {
            w->height = v[6];
            w->sill = v[7];
        }
    }
    for (int i = 0; i < doors; ++i) {
        int id, side, facing;
        float v[7]; // x, y, dx, dy, width, width2, height
        if (!p.readIndex(i) || !wallIndex(id) || !p.readFloats(v, "ccddlll") || !p.readInt(side) ||
            !p.readInt(facing))
            return false;
        if (PlanDoor* d = plan.addDoorRecord(id, v[0], v[1], v[4], v[5], v[2], v[3])) {
            d->height = v[6];
            // Any value other than 1, such as 2 or -1, is stored as 0.
            d->side = side == 1 ? 1 : 0;
            d->facing = facing == 1 ? 1 : 0;
        }
    }
    return true;
}

} // namespace

// The text is formatted fully first, so a refused plan writes nothing; the result is the stream's
// state after the single write.
bool writePlan(const PlanModel& plan, std::ostream& out)
{
    std::string text;
    if (!formatPlan(plan, text))
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

// The atomic write's reason text is dropped; callers only see false.
bool savePlanFile(const PlanModel& plan, const std::string& path)
{
    std::string text;
    if (!formatPlan(plan, text))
        return false;
    std::string error;
    return win::writeFileAtomically(path, text, error);
}

PlanReadResult readPlan(std::istream& in, PlanModel& plan)
{
    // result starts with ok false and an empty message; fail() fills in line and message.
    PlanParser parser(in);
    // A stream that throws on a read error (a folder opened as a file does)
    // ends the read like a truncated file.
    try {
        parser.result.ok = readInto(parser, plan);
    } catch (const std::exception& e) {
        parser.result.ok = false;
        // The message is replaced rather than kept first, so the read error wins over any earlier
        // message.
        parser.result.message = std::string("read error: ") + e.what();
    }
    if (parser.result.ok)
        parser.result.line = 0;
    return parser.result;
}

bool loadPlanFile(PlanModel& plan, const std::string& path, PlanReadResult* detail)
{
    // Plans are small: the whole file is read at once, and only a regular file.
    constexpr std::uintmax_t kMaxPlanBytes = std::uintmax_t(64) << 20;
    std::string text;
    std::string why;
    if (!win::readWholeFile(path, text, why, kMaxPlanBytes)) {
        if (detail)
            *detail = {false, 0, "cannot open " + why};
        return false;
    }
    std::istringstream in(text);
    // Parsing into a fresh model means a failure at any point leaves plan untouched; only a
    // complete read is copied over through a snapshot.
    PlanModel fresh;
    const PlanReadResult result = readPlan(in, fresh);
    if (detail)
        *detail = result;
    if (!result.ok)
        return false;
    plan.restore(fresh.snapshot());
    return true;
}
