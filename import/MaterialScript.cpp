/*
 * Reads a material script line by line through mStream, tracking blocks by counting lines whose
 * first token is "{" or "}". `listTextures` walks the materials named in a list of pairs and
 * appends the texture files their texture_unit blocks use. `exportFile` rewrites only the
 * materials that have a new name into mOut.text, replaces texture names through the NameLookup,
 * records each material with its texture files, and records the file copies the renaming needs.
 * The export helpers share mNames, mNewMaterialFile and mOut, which exportFile sets first. When a
 * line turns out not to belong to the current block, it is handed back with unread.
 */
#include "import/MaterialScript.h"

#include <algorithm>

namespace Reda {

namespace {

// The last dot splits the name: "wood.old.png" gives base "wood.old"; a name without a dot is all
// base.
std::string baseOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string extensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string withExtension(const std::string& base, const std::string& ext)
{
    // A name without an extension gets no trailing dot.
    return ext.empty() ? base : base + "." + ext;
}

// Suffixes of the six face files for the Faces kind, in the order their copies are listed.
const char* const kFaces[] = {"_fr", "_bk", "_up", "_dn", "_lf", "_rt"};

bool listsMaterial(const std::vector<NamePair>& pairs, const std::string& name)
{
    // Only pairs of type "Material" count, so a texture with the same name does not match.
    return std::any_of(pairs.begin(), pairs.end(),
                       [&](const NamePair& p) { return p.type == "Material" && p.name == name; });
}

void addFilePair(std::vector<NamePair>& pairs, const std::string& name, const char* type)
{
    pairs.push_back(makeNamePair(name, type, "", "File"));
}

} // namespace

std::vector<std::pair<std::string, std::string>> TextureCopy::files() const
{
    std::vector<std::pair<std::string, std::string>> out;
    const std::string oldBase = baseOf(oldName);
    const std::string newBase = baseOf(newName);
    const std::string ext = extensionOf(oldName);
    switch (kind) {
    case Single:
        out.emplace_back(oldName, newName);
        break;
    case Frames:
        // With oldName "fire.png", newName "f.png" and 3 frames: fire_0.png→f_0.png,
        // fire_1.png→f_1.png, fire_2.png→f_2.png. Both sides take the old name's extension.
        for (int i = 0; i < frames; ++i) {
            const std::string n = "_" + std::to_string(i);
            out.emplace_back(withExtension(oldBase + n, ext), withExtension(newBase + n, ext));
        }
        break;
    case Faces:
        for (const char* face : kFaces)
            out.emplace_back(withExtension(oldBase + face, ext), withExtension(newBase + face, ext));
        break;
    }
    return out;
}

MaterialScript::MaterialScript(const std::string& script) : mIn(script), mStream(mIn) {}

bool MaterialScript::bracesPairUp(const std::string& script, std::string& why)
{
    long depth = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '/' && i + 1 < script.size() && script[i + 1] == '/') {
            i = script.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
            i = script.find("*/", i + 2);
            if (i == std::string::npos) {
                why = "the script ends inside a comment";
                return false;
            }
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth < 0) {
            why = "the script closes a block it never opened";
            return false;
        }
    }
    if (depth != 0) {
        why = "the script ends inside a block";
        return false;
    }
    return true;
}

// Separators are space, tab, CR and LF. Runs of them make no empty tokens: "  texture  a.png\r"
// gives {"texture", "a.png"}.
std::vector<std::string> MaterialScript::tokens(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    const char* const sep = " \t\r\n";
    while (true) {
        const std::size_t b = line.find_first_not_of(sep, i);
        if (b == std::string::npos)
            break;
        const std::size_t e = line.find_first_of(sep, b);
        out.push_back(line.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos)
            break;
        i = e;
    }
    return out;
}

int MaterialScript::indentation(const std::string& rawLine)
{
    int n = 0;
    // Only leading spaces count; a line indented with tabs has indentation 0.
    while (n < static_cast<int>(rawLine.size()) && rawLine[n] == ' ')
        ++n;
    return n;
}

std::string MaterialScript::getWhiteSpace(int n)
{
    return std::string(n > 0 ? static_cast<std::size_t>(n) : 0u, ' ');
}

bool MaterialScript::isSupportTexturePic(const std::string& name)
{
    // The first dot decides: "a.png" and "a.b." pass, "a." and "noext" do not.
    const std::size_t dot = name.find('.');
    return dot != std::string::npos && dot + 1 < name.size();
}

bool MaterialScript::isDigitString(const std::string& text)
{
    // An empty string passes here, which is why parseFrameCount rejects it separately.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool MaterialScript::parseFrameCount(const std::string& text, int& count)
{
    if (text.empty() || !isDigitString(text))
        return false;
    long value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        // Checking after each digit stops the value from growing past maxFrames, whatever the
        // string's length; "0012" gives 12.
        if (value > maxFrames)
            return false;
    }
    count = static_cast<int>(value);
    return true;
}

bool MaterialScript::dumpBlank(std::string& rawLine)
{
    // Leaves the first line holding a token in rawLine; false when the script ends first.
    while (mStream.readLine(rawLine, false))
        if (!tokens(rawLine).empty())
            return true;
    return false;
}

void MaterialScript::readBlock(const std::function<void(const std::vector<std::string>&)>& onLine)
{
    // The first line holding anything counts as the block's opening brace.
    std::string line;
    if (!dumpBlank(line))
        return;
    // Lines other than braces, including those of nested blocks, all go to onLine; the block ends
    // when depth returns to 0 or the script ends.
    int depth = 1;
    while (depth > 0 && mStream.readLine(line, true)) {
        const std::vector<std::string> t = tokens(line);
        if (t.empty())
            continue;
        if (t[0] == "{")
            ++depth;
        else if (t[0] == "}")
            --depth;
        else
            onLine(t);
    }
}

void MaterialScript::listTextures(std::vector<NamePair>& pairs)
{
    std::string line;
    while (mStream.readLine(line, true)) {
        const std::vector<std::string> header = tokens(line);
        // Lines of materials not in the list are read past one by one. Inside a listed material,
        // each texture_unit line hands that unit's block to fillTextures.
        if (header.size() < 2 || header[0] != "material" || !listsMaterial(pairs, header[1]))
            continue;
        readBlock([&](const std::vector<std::string>& t) {
            if (t[0] == "texture_unit")
                fillTextures(pairs);
        });
    }
}

void MaterialScript::fillTextures(std::vector<NamePair>& pairs)
{
    readBlock([&](const std::vector<std::string>& t) {
        if (t.size() < 2)
            return;
        const std::string& key = t[0];
        if (key == "texture") {
            if (isSupportTexturePic(t[1]))
                addFilePair(pairs, t[1], "Texture");
        } else if (key == "anim_texture") {
            // The short form is base name, digit frame count, duration: only the base is listed.
            // Any other form lists each token between the keyword and the last token, so
            // "anim_texture a.png b.png 2.0" lists a.png and b.png.
            if (t.size() == 4 && isDigitString(t[2])) {
                if (isSupportTexturePic(t[1]))
                    addFilePair(pairs, t[1], "AnimTexture");
            } else if (t.size() >= 3) {
                for (std::size_t i = 1; i + 1 < t.size(); ++i)
                    if (isSupportTexturePic(t[i]))
                        addFilePair(pairs, t[i], "AnimTexture");
            }
        } else if (key == "cubic_texture") {
            // Three tokens are one name plus a mode. Longer lines list every token between the
            // keyword and the mode, here without the extension check.
            if (t.size() == 3) {
                if (isSupportTexturePic(t[1]))
                    addFilePair(pairs, t[1], "CubicTexture");
            } else if (t.size() >= 4) {
                for (std::size_t i = 1; i + 1 < t.size(); ++i)
                    addFilePair(pairs, t[i], "CubicTexture");
            }
        }
    });
}

ScriptRewrite MaterialScript::exportFile(const NameLookup& names, const std::string& newMaterialFile)
{
    mNames = &names;
    mNewMaterialFile = newMaterialFile;
    // mOut is reset so that each export starts empty.
    mOut = ScriptRewrite();
    std::string raw;
    while (mStream.readLine(raw, false)) {
        const std::vector<std::string> t = tokens(raw);
        if (t.size() < 2 || t[0] != "material")
            continue; // everything outside the mesh's materials is dropped
        const std::string newName = names.getNewMatName(t[1]);
        // A material without a new name is skipped; its inner lines are then read by this loop and
        // dropped.
        if (!newName.empty())
            exportMaterial(newName, indentation(raw));
    }
    return std::move(mOut);
}

void MaterialScript::writeLine(int indent, const std::string& text)
{
    mOut.text += getWhiteSpace(indent);
    mOut.text += text;
    mOut.text += '\n';
}

void MaterialScript::recordTexture(const std::string& file)
{
    // Duplicates are skipped within the last material's list, which exportMaterial creates before
    // any texture is recorded; both fields take the file name.
    std::vector<Tessel::MaterialStruct::TextureStruct>& list = mOut.materials.back().textures;
    for (const auto& t : list)
        if (t.name == file)
            return;
    list.push_back({file, file});
}

void MaterialScript::addCopy(TextureCopy::Kind kind, const std::string& oldName, const std::string& newName,
                             int frames)
{
    TextureCopy c;
    c.kind = kind;
    c.oldName = oldName;
    c.newName = newName;
    c.frames = frames;
    // Records every file the copy produces: one for Single, one per frame for Frames, six for
    // Faces.
    for (const auto& f : c.files())
        recordTexture(f.second);
    mOut.copies.push_back(c);
}

std::string MaterialScript::renameEach(const std::vector<std::string>& t, const std::string& line)
{
    // Files without a new name are left out; with none named the line stays as it is.
    std::string text = t[0] + " ";
    bool any = false;
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        const std::string newName = mNames->getNewTextureName(t[i]);
        if (newName.empty())
            continue;
        text += newName + " ";
        addCopy(TextureCopy::Single, t[i], newName, 0);
        any = true;
    }
    // The last token (duration or mode) is kept. "anim_texture a.png b.png 1.5" with only b.png
    // renamed to x.png gives "anim_texture x.png 1.5".
    return any ? text + t.back() : line;
}

void MaterialScript::exportMaterial(const std::string& newName, int indent)
{
    writeLine(indent, "material " + newName);
    Tessel::MaterialStruct record;
    record.name = newName;
    record.materialFile = mNewMaterialFile;
    mOut.materials.push_back(record);

    std::string raw;
    if (!dumpBlank(raw)) { // the script ends after the header: keep the new one balanced
        writeLine(indent, "{");
        writeLine(indent, "}");
        return;
    }
    // The opening brace takes the indentation of the line found after the header, not the
    // header's.
    const int braceIndent = indentation(raw);
    writeLine(braceIndent, "{");
    if (tokens(raw)[0] != "{") {
        // No block follows the header: close it at once and give the line back.
        writeLine(braceIndent, "}");
        // The line, such as the next material header, is given back so exportFile's loop sees it.
        mStream.unread(raw);
        return;
    }
    int depth = 1;
    while (depth > 0 && mStream.readLine(raw, false)) {
        const int ind = indentation(raw);
        // Each line is written trimmed, with only its count of leading spaces kept as indentation.
        const std::string line = RedaStream::trim(raw);
        const std::vector<std::string> t = tokens(line);
        if (!t.empty() && t[0] == "{") {
            writeLine(ind, line);
            ++depth;
        } else if (!t.empty() && t[0] == "}") {
            writeLine(ind, line);
            --depth;
        } else if (!t.empty() && t[0] == "texture_unit") {
            exportTexture(ind);
        } else {
            writeLine(ind, line);
        }
    }
    // A script that ends inside the block: close what is open.
    for (; depth > 0; --depth)
        writeLine(braceIndent, "}");
}

void MaterialScript::exportTexture(int indent)
{
    writeLine(indent, "texture_unit");
    std::string raw;
    const bool more = dumpBlank(raw);
    // The texture_unit body must open on the next non-blank line, whose first character must be
    // '{'.
    if (!more || RedaStream::trim(raw)[0] != '{') {
        // No body follows: write an empty one and give the line back.
        writeLine(indent, "{");
        writeLine(indent, "}");
        if (more)
            mStream.unread(raw);
        return;
    }
    const int braceIndent = indentation(raw);
    writeLine(braceIndent, RedaStream::trim(raw));
    int depth = 1;
    while (depth > 0 && mStream.readLine(raw, false)) {
        const int ind = indentation(raw);
        const std::string line = RedaStream::trim(raw);
        const std::vector<std::string> t = tokens(line);
        const std::string key = t.empty() ? std::string() : t[0];
        if (key == "{" || key == "}") {
            writeLine(ind, line);
            depth += key == "{" ? 1 : -1;
        } else if (key == "texture") {
            const std::string newName = t.size() >= 2 ? mNames->getNewTextureName(t[1]) : std::string();
            if (newName.empty()) {
                writeLine(ind, line);
                continue;
            }
            std::string text = "texture " + newName;
            for (std::size_t i = 2; i < t.size(); ++i)
                text += " " + t[i];
            writeLine(ind, text);
            addCopy(TextureCopy::Single, t[1], newName, 0);
        } else if (key == "anim_texture") {
            if (t.size() == 4 && isDigitString(t[2])) {
                // Base name, frame count, duration.
                const std::string newName = mNames->getNewTextureName(t[1]);
                int frames = 0;
                // A frame count above maxFrames leaves the line unchanged and records no copy.
                if (newName.empty() || !parseFrameCount(t[2], frames)) {
                    writeLine(ind, line);
                    continue;
                }
                // "anim_texture fire.png 8 0.5" with fire.png renamed to f.png becomes
                // "anim_texture f.png 8 0.5" and copies fire_0.png to fire_7.png.
                writeLine(ind, "anim_texture " + newName + " " + t[2] + " " + t[3]);
                addCopy(TextureCopy::Frames, t[1], newName, frames);
            } else if (t.size() >= 3) {
                writeLine(ind, renameEach(t, line)); // frame names, then the duration
            }
        } else if (key == "cubic_texture") {
            if (t.size() == 3) {
                const std::string newName = mNames->getNewTextureName(t[1]);
                if (!newName.empty()) {
                    // t[2], the mode, is kept; the Faces copy covers the six face files.
                    writeLine(ind, "cubic_texture " + newName + " " + t[2]);
                    addCopy(TextureCopy::Faces, t[1], newName, 0);
                }
            } else if (t.size() >= 4) {
                writeLine(ind, renameEach(t, line)); // six faces, then the mode
            }
        } else {
            writeLine(ind, line);
        }
    }
    // Blocks left open at the script's end are closed at the body's opening indentation.
    for (; depth > 0; --depth)
        writeLine(braceIndent, "}");
}

} // namespace Reda
