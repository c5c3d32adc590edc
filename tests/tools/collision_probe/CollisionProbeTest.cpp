// collision_probe on the fixed scenes: names and counts exactly as expected,
// numbers (points, fractions, normals) within 0.01; a bad scene stops at its
// line with status 1, wrong arguments give status 2.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Adjacent string literals join into one path at compile time.
const std::string kProbe = NESTIVA_BINARY_DIR "/bin/collision_probe";
const std::string kData = NESTIVA_TEST_DATA "/collision/";

struct ProbeRun
{
    int status = -1;
    std::string out;
    std::string err;
};

// The whole file as one string; a file that cannot be opened gives an empty string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Standard output and error go to files in a fresh temporary folder, and both are read before the
// folder goes out of scope. The status is -1 if the probe did not exit normally.
ProbeRun probe(const std::string& args)
{
    TempFolder folder;
    const std::string out = folder.file("out.txt"), err = folder.file("err.txt");
    const int rc = std::system((kProbe + " " + args + " >" + out + " 2>" + err).c_str());
    ProbeRun r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// Words of a line with the punctuation of points split off.
std::vector<std::string> words(const std::string& line)
{
    std::string spaced;
    for (char c : line)
        spaced += (c == '(' || c == ')' || c == ',') ? ' ' : c;
    std::istringstream in(spaced);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// True only if strtod consumes the whole string and the string ends in a digit: "6" and "0.25"
// pass, while "nan", "inf" and "1." fail.
bool isNumber(const std::string& s, double& v)
{
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && (std::isdigit(static_cast<unsigned char>(s.back())) != 0);
}

// Same lines, same words; numbers within 0.01 of each other.
void expectOutput(const std::string& actual, const std::string& expected)
{
    std::istringstream a(actual), e(expected);
    std::string la, le;
    int line = 0;
    // Walks the expected lines; the actual output must have each one, with the same number of
    // words.
    while (std::getline(e, le)) {
        ++line;
        ASSERT_TRUE(std::getline(a, la)) << "missing line " << line << ": " << le;
        const std::vector<std::string> wa = words(la), we = words(le);
        ASSERT_EQ(wa.size(), we.size()) << "line " << line << ": " << la << " | " << le;
        for (std::size_t i = 0; i < we.size(); ++i) {
            double va, ve;
            // Only expected words with a '.' are compared within 0.01: 0.25 against 0.254 passes,
            // against 0.27 fails. Integers such as counts must match exactly as text, so "3"
            // against "3.0" fails.
            if (isNumber(we[i], ve) && we[i].find('.') != std::string::npos) {
                ASSERT_TRUE(isNumber(wa[i], va)) << "line " << line << ": " << la;
                EXPECT_NEAR(va, ve, 0.01) << "line " << line << ": " << la << " | " << le;
            } else {
                EXPECT_EQ(wa[i], we[i]) << "line " << line << ": " << la;
            }
        }
    }
    // After the last expected line, the actual output may have no further lines.
    EXPECT_FALSE(std::getline(a, la)) << "extra line: " << la;
}

class FixedScene : public ::testing::TestWithParam<const char*> {};

// Runs the probe on <name>.txt and compares its output with <name>.expected.
TEST_P(FixedScene, PrintsItsExpectedOutput)
{
    const ProbeRun r = probe(kData + GetParam() + ".txt");
    EXPECT_EQ(r.status, 0) << r.err;
    expectOutput(r.out, slurp(kData + GetParam() + ".expected"));
}

INSTANTIATE_TEST_SUITE_P(Scenes, FixedScene, ::testing::Values("room", "cubes", "sleepers"));

TEST(CollisionProbe, BadScenesStopAtTheirLine)
{
    const ProbeRun fixture = probe(kData + "bad.txt");
    EXPECT_EQ(fixture.status, 1);
    EXPECT_EQ(fixture.out, "added a type 6: ok\n");
    EXPECT_NE(fixture.err.find("line 3: unknown node: nobody"), std::string::npos) << fixture.err;

    const std::string cube = kData + "cube16.mesh";
    struct Case { std::string scene; std::string message; };
    // Each scene overwrites the same file in one temporary folder and must fail with status 1 and
    // an error containing its message. The second case shows that comment and blank lines still
    // count toward the line number.
    const Case cases[] = {
        {"node a nomesh 6 0 0 0\n", "line 1: unknown mesh: nomesh"},
        {"# comment\n\nmesh m missing.mesh\n", "line 3: unreadable mesh missing.mesh"},
        {"mesh m " + kData + "bad.txt\n", "line 1: unreadable mesh"},
        {"mesh m .\n", "line 1: unreadable mesh"},
        {"box b 1 1\n", "line 1: wrong number of fields for box"},
        {"box b 1 1 1\nnode n b 1 0 0 zero\n", "line 2: not a number: zero"},
        {"box b 1 1 1\nnode n b 1 0 0 0 1 0 0\n", "line 2: wrong number of fields for node"},
        {"mesh c " + cube + "\nnode a c 6 0 0 0\nray 0 0 0 1 0 0 nan\n", "line 3: not a number: nan"},
        {"box b 1 1 1\nnode n b 1 0 0 0\nremove n forever\n", "line 3: expected drop: forever"},
        {"box b 1 1 1\nturn ghost 1 0 0 0\n", "line 2: unknown node: ghost"},
        {"jump 1 2\n", "line 1: unknown command: jump"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const ProbeRun r = probe(folder.write("scene.txt", c.scene));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(CollisionProbe, ADamagedMeshIsUnreadable)
{
    const std::string chair = slurp(kData + "chair.mesh");
    TempFolder folder;
    // The whole mesh is taken; cut anywhere, or with bounds of NaN, it is refused.
    const ProbeRun whole = probe(folder.write("scene.txt", "mesh c " + folder.write("whole.mesh", chair) + "\n"));
    EXPECT_EQ(whole.status, 0) << whole.err;
    std::vector<std::string> damaged;
    // Prefixes of the mesh cut to each of these lengths must all be refused.
    for (std::size_t cut : {100, 150, 300, 600, 1000, 1500, 6000, 14412})
        damaged.push_back(chair.substr(0, cut));
    std::string nanBounds = chair;
    const std::size_t bounds = nanBounds.find(std::string("\x00\x90\x22\x00\x00\x00", 6)); // id, length 34
    nanBounds.replace(bounds + 6, 4, "\x00\x00\xc0\x7f", 4); // the box's first float
    damaged.push_back(nanBounds);
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        const std::string mesh = folder.write("damaged.mesh", bytes);
        const ProbeRun r = probe(folder.write("scene.txt", "mesh c " + mesh + "\nnode a c 6 0 0 0\n"));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // The message names the mesh path twice, followed by "damaged mesh: "; the text after that
        // is not checked.
        EXPECT_NE(r.err.find("line 1: unreadable mesh " + mesh + ": " + mesh + ": damaged mesh: "), std::string::npos)
            << r.err;
    }
}

TEST(CollisionProbe, WrongArgumentsGiveStatusTwo)
{
    // No arguments, two arguments, or a scene file that does not exist all give status 2, unlike
    // readable scenes with bad content, which give 1.
    EXPECT_EQ(probe("").status, 2);
    EXPECT_EQ(probe("a.txt b.txt").status, 2);
    EXPECT_EQ(probe(kData + "no-such-scene.txt").status, 2);
}

} // namespace
