// Material scripts as text: which textures an import lists, and how a
// script is rewritten to hold only the mesh's materials under new names.
#include "import/MaterialScript.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Reda::MaterialScript;
using Reda::NameLookup;
using Reda::NamePair;

namespace {

// Material pairs get kind "Name" and pairs of every other type get "File". newName defaults to
// empty because the listing tests never read it.
NamePair givenPair(const std::string& name, const std::string& type, const std::string& newName = "")
{
    NamePair p;
    p.name = name;
    p.type = type;
    p.newName = newName;
    p.kind = type == "Material" ? "Name" : "File";
    return p;
}

// A script with one material "M" whose single texture unit holds `lines`.
std::string givenUnit(const std::string& lines)
{
    // Nests `lines` as the whole body of material M's single technique, pass and texture_unit,
    // indented one space per level. Each line in `lines` must end in "\n" itself, since the
    // closing braces follow straight after.
    return "material M\n{\n technique\n {\n  pass\n  {\n   texture_unit\n   {\n" + lines
        + "   }\n  }\n }\n}\n";
}

// Seeds the pairs with material M alone, so only M's texture units are read. It returns the (name,
// type) of every pair that listTextures appended after the seed, and checks that each one is a
// file pair with an empty path.
std::vector<std::pair<std::string, std::string>> listed(const std::string& script)
{
    std::vector<NamePair> pairs{givenPair("M", "Material")};
    MaterialScript(script).listTextures(pairs);
    std::vector<std::pair<std::string, std::string>> out;
    // Starts at 1 to skip the seeded material pair.
    for (std::size_t i = 1; i < pairs.size(); ++i) {
        EXPECT_EQ("File", pairs[i].kind);
        EXPECT_EQ("", pairs[i].path);
        out.emplace_back(pairs[i].name, pairs[i].type);
    }
    return out;
}

using Listed = std::vector<std::pair<std::string, std::string>>;

} // namespace

// A name is listed only if it has a dot with something after it: "noext" and "dot." are dropped.
// anim_texture lists every such name before the frame count or duration, and drops the others.
// cubic_texture lists its one combined name or its six face names.
TEST(MaterialScriptListing, TextureLinesGivePairsByForm)
{
    struct Case {
        const char* line;
        Listed expected;
    };
    const std::vector<Case> cases = {
        {"texture wood.png", {{"wood.png", "Texture"}}},
        {"texture wood.png 2d 0", {{"wood.png", "Texture"}}},
        {"texture noext", {}},
        {"texture", {}},
        {"texture dot.", {}},
        {"anim_texture fire.png 8 2.5", {{"fire.png", "AnimTexture"}}},
        {"anim_texture fire 8 2.5", {}},
        {"anim_texture a.jpg b.jpg c.jpg 1.0", {{"a.jpg", "AnimTexture"}, {"b.jpg", "AnimTexture"}, {"c.jpg", "AnimTexture"}}},
        {"anim_texture a.jpg noext 1.0", {{"a.jpg", "AnimTexture"}}},
        {"anim_texture a.jpg 1.0", {{"a.jpg", "AnimTexture"}}},
        {"anim_texture", {}},
        {"cubic_texture sky.jpg combinedUVW", {{"sky.jpg", "CubicTexture"}}},
        {"cubic_texture sky combinedUVW", {}},
        {"cubic_texture f.jpg b.jpg u.jpg d.jpg l.jpg r.jpg separateUV",
         {{"f.jpg", "CubicTexture"}, {"b.jpg", "CubicTexture"}, {"u.jpg", "CubicTexture"},
          {"d.jpg", "CubicTexture"}, {"l.jpg", "CubicTexture"}, {"r.jpg", "CubicTexture"}}},
        {"\tcolour_op modulate", {}},
    };
    // Each case becomes the only line of M's single unit, indented four spaces.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, listed(givenUnit(std::string("    ") + c.line + "\n"))) << c.line;
}

// The comment line, material Unused, the stray texture line outside any material and the empty M2
// add nothing. Blank lines between M's header and its brace do not hide M, and both of M's units
// are listed in script order.
TEST(MaterialScriptListing, OnlyListedMaterialsAndTheirUnitsCount)
{
    const std::string script =
        "// texture comment.png\n"
        "material Unused\n{\n technique\n {\n  pass\n  {\n   texture_unit\n   {\n    texture unused.png\n   }\n  }\n }\n}\n"
        "material M\n\n\n{\n technique\n {\n  pass\n  {\n"
        "   texture_unit\n   {\n    texture one.png\n   }\n"
        "   texture_unit\n   {\n    texture two.png\n   }\n"
        "  }\n }\n}\n"
        "texture stray.png\n"
        "material M2\n{\n}\n";
    EXPECT_EQ((Listed{{"one.png", "Texture"}, {"two.png", "Texture"}}), listed(script));
}

// When the script ends inside open blocks, the textures already read are kept. A bare header
// yields nothing.
TEST(MaterialScriptListing, ScriptEndingInsideABlockKeepsWhatWasRead)
{
    EXPECT_EQ((Listed{{"a.png", "Texture"}}),
              listed("material M\n{\n technique\n {\n  pass\n  {\n   texture_unit\n   {\n    texture a.png\n"));
    EXPECT_EQ(Listed{}, listed("material M\n"));
}

namespace {

// The parts of a ScriptRewrite that these tests compare.
struct Rewritten {
    std::string text;
    std::vector<Tessel::MaterialStruct> materials;
    std::vector<Reda::TextureCopy> copies;
};

// Every material recorded by the export carries "new.material" as its materialFile.
Rewritten rewrite(const std::string& script, const std::vector<NamePair>& pairs)
{
    const NameLookup names(pairs);
    Reda::ScriptRewrite r = MaterialScript(script).exportFile(names, "new.material");
    return {r.text, r.materials, r.copies};
}

// Renames materials M and Other and some textures by type. Names missing here, such as
// unknown.png, q.jpg or u.jpg, have no new name.
const std::vector<NamePair> kNames = {
    givenPair("M", "Material", "N1"),
    givenPair("Other", "Material", "N2"),
    givenPair("wood.png", "Texture", "W.png"),
    givenPair("fire.png", "AnimTexture", "F.png"),
    givenPair("a.jpg", "AnimTexture", "A.jpg"),
    givenPair("c.jpg", "AnimTexture", "C.jpg"),
    givenPair("sky.jpg", "CubicTexture", "S.jpg"),
    givenPair("f.jpg", "CubicTexture", "F1.jpg"),
    givenPair("b.jpg", "CubicTexture", "B1.jpg"),
};

} // namespace

// Known names are replaced and runs of spaces collapse to one. Frame counts above 1000, or too
// large to parse, leave an anim_texture line as it was. A list of frames keeps only its known
// names, but stays unchanged when none is known. Lines with too few tokens, and combined cubic
// textures with an unknown name, are dropped. Other unit lines pass through unchanged.
TEST(MaterialScriptRewrite, UnitLinesAreRewrittenByForm)
{
    struct Case {
        const char* line;
        const char* written; // "" when the line is not written
    };
    const std::vector<Case> cases = {
        {"texture wood.png 2d 0", "texture W.png 2d 0"},
        {"texture     wood.png", "texture W.png"},
        {"texture unknown.png", "texture unknown.png"},
        {"texture", "texture"},
        {"anim_texture fire.png 8 2.5", "anim_texture F.png 8 2.5"},
        {"anim_texture unknown.png 8 2.5", "anim_texture unknown.png 8 2.5"},
        {"anim_texture fire.png 1001 2.5", "anim_texture fire.png 1001 2.5"},
        {"anim_texture fire.png 99999999999999999999999 2.5", "anim_texture fire.png 99999999999999999999999 2.5"},
        {"anim_texture a.jpg q.jpg c.jpg 1.0", "anim_texture A.jpg C.jpg 1.0"},
        {"anim_texture x.jpg y.jpg 1.0", "anim_texture x.jpg y.jpg 1.0"},
        {"anim_texture a.jpg", ""},
        {"cubic_texture sky.jpg combinedUVW", "cubic_texture S.jpg combinedUVW"},
        {"cubic_texture unknown.jpg combinedUVW", ""},
        {"cubic_texture f.jpg b.jpg u.jpg d.jpg l.jpg r.jpg separateUV", "cubic_texture F1.jpg B1.jpg separateUV"},
        {"cubic_texture sky.jpg", ""},
        {"tex_address_mode clamp", "tex_address_mode clamp"},
    };
    for (const Case& c : cases) {
        const Rewritten r = rewrite(givenUnit(std::string("    ") + c.line + "\n"), kNames);
        // A written line comes back indented four spaces. An empty `written` leaves the unit with
        // no body line.
        const std::string body = std::string(*c.written ? "    " : "") + c.written + (*c.written ? "\n" : "");
        EXPECT_EQ("material N1\n{\n technique\n {\n  pass\n  {\n   texture_unit\n   {\n" + body + "   }\n  }\n }\n}\n",
                  r.text)
            << c.line;
    }
}

// Only M and Other are written, under their new names. The comment, material Unused, the import
// line and the ": Base" suffix are dropped, and "\r\n" becomes "\n". Leading spaces are kept up to
// the first tab, and the tab and any blanks after it are removed: "\tpass" keeps no indentation,
// and "      \t  lighting off" keeps six spaces.
TEST(MaterialScriptRewrite, KeepsOnlyTheMeshMaterialsWithBlankIndentation)
{
    const std::string script = "// a comment\n"
                               "material Unused\n{\n    texture_unit\n    {\n        texture wood.png\n    }\n}\n"
                               "import * from \"base.material\"\n"
                               "material M : Base\r\n"
                               "{\r\n"
                               "    technique\n"
                               "\tpass\n"
                               "    {\n"
                               "      \t  lighting off\n"
                               "    }\n"
                               "}\n"
                               "material Other\n{\n}\n";
    const Rewritten r = rewrite(script, kNames);
    EXPECT_EQ("material N1\n{\n    technique\npass\n    {\n      lighting off\n    }\n}\n"
              "material N2\n{\n}\n",
              r.text);
    // Materials are recorded in script order. No texture lines means no copies.
    ASSERT_EQ(2u, r.materials.size());
    EXPECT_EQ("N1", r.materials[0].name);
    EXPECT_EQ("new.material", r.materials[0].materialFile);
    EXPECT_EQ("N2", r.materials[1].name);
    EXPECT_TRUE(r.copies.empty());
}

// The given lines close the first unit and open a second one, so the material has two units.
TEST(MaterialScriptRewrite, RecordsEveryCopiedFileOfEveryUnit)
{
    const std::string script = givenUnit("    texture wood.png\n    texture unknown.png\n   }\n   texture_unit\n   {\n"
                                         "    anim_texture fire.png 3 1\n    cubic_texture sky.jpg combinedUVW\n");
    const Rewritten r = rewrite(script, kNames);
    ASSERT_EQ(1u, r.materials.size());
    std::vector<std::string> recorded;
    for (const auto& t : r.materials[0].textures) {
        EXPECT_EQ(t.name, t.name2);
        recorded.push_back(t.name);
    }
    // A single texture records its new name. anim_texture fire.png with 3 frames records F_0 to
    // F_2 before the extension. A combined cubic texture records six face names with _fr, _bk,
    // _up, _dn, _lf and _rt. unknown.png records nothing.
    EXPECT_EQ((std::vector<std::string>{"W.png", "F_0.png", "F_1.png", "F_2.png", "S_fr.jpg", "S_bk.jpg", "S_up.jpg",
                                        "S_dn.jpg", "S_lf.jpg", "S_rt.jpg"}),
              recorded);
    // One copy per texture line with a known name, in script order.
    ASSERT_EQ(3u, r.copies.size());
    EXPECT_EQ(Reda::TextureCopy::Single, r.copies[0].kind);
    EXPECT_EQ(Reda::TextureCopy::Frames, r.copies[1].kind);
    EXPECT_EQ(3, r.copies[1].frames);
    EXPECT_EQ(Reda::TextureCopy::Faces, r.copies[2].kind);
}

// The rewrite closes the blocks that are still open at the end of the script. It writes an empty
// block for a header with no brace and drops the line that took the brace's place. It supplies the
// missing brace pair of a unit at the unit's own indentation.
TEST(MaterialScriptRewrite, BrokenStructureStillGivesABalancedScript)
{
    struct Case {
        const char* name;
        std::string script;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"ends inside a unit", "material M\n{\n  pass\n  {\n    texture_unit\n    {\n      texture wood.png\n",
         "material N1\n{\n  pass\n  {\n    texture_unit\n    {\n      texture W.png\n    }\n}\n}\n"},
        {"ends after the header", "material M\n", "material N1\n{\n}\n"},
        {"no brace after the header", "material M\ntechnique\nmaterial Other\n{\n}\n",
         "material N1\n{\n}\nmaterial N2\n{\n}\n"},
        {"no brace after a unit", "material M\n{\n texture_unit\n}\n", "material N1\n{\n texture_unit\n {\n }\n}\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, rewrite(c.script, kNames).text) << c.name;
}

// 3000-character tokens and lines come through in one piece, both after a renamed texture and on a
// line of their own.
TEST(MaterialScriptRewrite, LongLinesStayWhole)
{
    const std::string longName(3000, 'x');
    const std::string script = givenUnit("    texture wood.png " + longName + "\n    " + longName + "\n");
    const Rewritten r = rewrite(script, kNames);
    EXPECT_NE(std::string::npos, r.text.find("    texture W.png " + longName + "\n    " + longName + "\n   }\n"));
}

// isSupportTexturePic needs a dot followed by at least one character. isDigitString is true on the
// empty string. indentation counts the leading spaces only up to the first tab. tokens splits on
// spaces and tabs and drops the line end. parseFrameCount accepts at most 1000 and refuses empty
// text.
TEST(MaterialScriptHelpers, SmallPredicates)
{
    EXPECT_TRUE(MaterialScript::isSupportTexturePic("a.png"));
    EXPECT_TRUE(MaterialScript::isSupportTexturePic(".x"));
    EXPECT_FALSE(MaterialScript::isSupportTexturePic("a."));
    EXPECT_FALSE(MaterialScript::isSupportTexturePic("a"));
    EXPECT_TRUE(MaterialScript::isDigitString(""));
    EXPECT_TRUE(MaterialScript::isDigitString("0123"));
    EXPECT_FALSE(MaterialScript::isDigitString("1.5"));
    EXPECT_EQ(4, MaterialScript::indentation("    \tx"));
    EXPECT_EQ(0, MaterialScript::indentation("\t    x"));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), MaterialScript::tokens(" \ta  b\t\tc\r\n"));
    // n starts at -1, so reading 1000 afterwards proves the value was written.
    int n = -1;
    EXPECT_TRUE(MaterialScript::parseFrameCount("1000", n));
    EXPECT_EQ(1000, n);
    EXPECT_FALSE(MaterialScript::parseFrameCount("1001", n));
    EXPECT_FALSE(MaterialScript::parseFrameCount("", n));
}
