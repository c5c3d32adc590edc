// Material scripts: any text is checked, listed and rewritten as an import
// does it, for a mesh whose materials are "Seat" and "Frame".
#include "import/MaterialScript.h"
#include "import/NameLookup.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    Reda::MaterialScript::bracesPairUp(text, why);

    std::vector<Reda::NamePair> pairs = {
        Reda::makeNamePair("m.mesh", "Mesh", "src", "File"),
        Reda::makeNamePair("m.material", "MaterialFile", "src", "File"),
        Reda::makeNamePair("Seat", "Material", "", "Name"),
        Reda::makeNamePair("Frame", "Material", "", "Name"),
    };
    Reda::MaterialScript(text).listTextures(pairs);
    int n = 0;
    for (Reda::NamePair& p : pairs) {
        p.newName = "N" + std::to_string(n++) + (p.kind == "File" ? ".png" : "");
        p.newPath = "lib";
    }
    const Reda::NameLookup names(pairs);
    const Reda::ScriptRewrite rewrite = Reda::MaterialScript(text).exportFile(names, "N1.material");
    for (const Reda::TextureCopy& copy : rewrite.copies)
        copy.files();
    return 0;
}
