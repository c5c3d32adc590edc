#pragma once

#include "import/NameLookup.h"
#include "import/NamePair.h"
#include "import/RedaStream.h"
#include "platform/tessel/MaterialStruct.h"

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Reda {

// A texture file the rewritten script names, to be copied from its old name
// to its new one: a single file, the frames of an animated texture, or the
// six faces of a cube texture.
struct TextureCopy {
    enum Kind { Single, Frames, Faces };
    Kind kind = Single;
    std::string oldName; // as the script names it
    std::string newName;
    int frames = 0; // Frames only

    // The (old file, new file) names the copy consists of.
    std::vector<std::pair<std::string, std::string>> files() const;
};

// The new script and what it asks for.
struct ScriptRewrite {
    std::string text;
    std::vector<Tessel::MaterialStruct> materials; // one per rewritten material
    std::vector<TextureCopy> copies;               // in script order
};

// Material scripts as text: lists the textures of a mesh's materials, and
// rewrites a script to hold only those materials under their new names.
class MaterialScript {
public:
    explicit MaterialScript(const std::string& script);

    // Appends a "File" pair for every texture named inside the texture units
    // of the materials that `pairs` lists as "Material" pairs.
    void listTextures(std::vector<NamePair>& pairs);

    // The script with only the materials that have new names, with new
    // material and texture names; `newMaterialFile` goes into the records.
    ScriptRewrite exportFile(const NameLookup& names, const std::string& newMaterialFile);

    // False (with `why`) when the braces of the script do not pair up:
    // a block closed that was never opened, or a script that ends inside
    // a block (a file cut short). Comments are passed over.
    static bool bracesPairUp(const std::string& script, std::string& why);

    // A line's tokens: split at blanks, tabs and line breaks, no empty ones.
    static std::vector<std::string> tokens(const std::string& line);
    // Blanks before the first other character (a tab counts as other).
    static int indentation(const std::string& rawLine);
    static std::string getWhiteSpace(int n);
    // True when the name has a '.' followed by at least one character.
    static bool isSupportTexturePic(const std::string& name);
    // True when every character is a decimal digit (also for "").
    static bool isDigitString(const std::string& text);
    // A frame count of an animated texture: digits only, 0 to maxFrames.
    static bool parseFrameCount(const std::string& text, int& count);

    static constexpr int maxFrames = 1000;

protected:
    // The next line that holds a token (raw); false at the end of the script.
    bool dumpBlank(std::string& rawLine);
    // Reads a block of the listing: its opening line, then every line up to
    // the matching close, handing each line that is not a brace to `onLine`.
    void readBlock(const std::function<void(const std::vector<std::string>&)>& onLine);
    void fillTextures(std::vector<NamePair>& pairs);
    void exportMaterial(const std::string& newName, int indent);
    void exportTexture(int indent);

private:
    void writeLine(int indent, const std::string& text);
    void recordTexture(const std::string& file);
    // A list line (keyword, files, one last token) with the files renamed.
    std::string renameEach(const std::vector<std::string>& tokens, const std::string& line);
    void addCopy(TextureCopy::Kind kind, const std::string& oldName, const std::string& newName, int frames);

    std::istringstream mIn;
    RedaStream mStream;
    const NameLookup* mNames = nullptr;
    std::string mNewMaterialFile;
    ScriptRewrite mOut;
};

} // namespace Reda
