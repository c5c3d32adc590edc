// Export packages: any bytes as a package file are refused or read into a
// library in the temporary working folder, never crashing; the index is also
// read on its own. With NESTIVA_FUZZ_WRITE_SEEDS=FOLDER the target first
// writes valid packages there as seeds.
#include "folders/folderMag.h"
#include "fuzz/FuzzSupport.h"
#include "platform/win/MessageBox.h"
#include "resource_library/PictureExtensionSet.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ResourcePackage.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Folder table rows: a name, a numeric id kept as text, and a folder relative to the working
// folder; LLVMFuzzerInitialize turns each row into a line of folderMag.dat and creates its folder.
const char* const kTable[][3] = {
    {"2dfile", "1", "plans/"},       {"scene", "2", "scenes/"},     {"mesh", "3", "meshes/"},
    {"pic", "4", "pics/"},           {"smallpic", "5", "thumbs/"},  {"resourcexml", "6", "desc/"},
    {"renderdesc", "7", "render/"},  {"script", "8", "scripts/"},   {"res", "9", "res/"},
    {"texture", "10", "textures/"},  {"resourceMag", "11", "desc/"}, {"folderRelation", "12", "lib/"},
    {"compressResource", "13", "packages/"},
};

void write(const std::string& path, const std::string& text)
{
    // Writes through a temporary stream that truncates any old file; a failed open is not
    // reported, so a missing folder leaves the file unwritten without stopping the run.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Made once, after the folder table is loaded, and reused by every input, so each package is read
// into the same library.
std::unique_ptr<ResourceMag> library;

void writeSeeds(const std::string& folder)
{
    // The seed packages name these files, so they are written first into the desc/ and textures/
    // folders that the table creates.
    write("desc/m1.desc.xml", "<tessel version=\"1\" type=\"PicDesc\"><picInfo name=\"m1\" file=\"m1\"/></tessel>");
    write("textures/t.png", "PNGDATA-raw");
    write("textures/T.PNG", std::string(300, 'x'));
    // Each entry pairs a file name with a table id: 6 and 10 are the rows whose folders are desc/
    // and textures/, where the files above were just written.
    writeResourcePackage({{"m1", -1}, {"m1.desc.xml", 6}, {"t.png", 10}}, PictureExtensionSet::getInstance(),
                         folder + "/one.nvsx", nullptr);
    // Same entries as the first package, except the texture is the upper-case name with the
    // 300-byte body.
    writeResourcePackage({{"m1", -1}, {"m1.desc.xml", 6}, {"T.PNG", 10}}, PictureExtensionSet::getInstance(),
                         folder + "/compressed.nvsx", nullptr);
    writeResourcePackage({{"a", -1}, {"b", -1}}, PictureExtensionSet::getInstance(), folder + "/markers.nvsx",
                         nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterTempFolder(true);
    // Every message box is answered OK at once, so no box waits for a user during the run.
    win::setMessageBoxFunction([](const std::string&, const std::string&, int) { return win::IDOK; });
    // The first line is the row count; each row then puts a length before both strings, e.g.
    // {"mesh", "3", "meshes/"} gives "4 mesh 3 7 meshes/".
    std::string table = std::to_string(std::size(kTable)) + "\n";
    for (const auto& r : kTable) {
        table += std::to_string(std::string(r[0]).size()) + " " + r[0] + " " + r[1] + " " +
                 std::to_string(std::string(r[2]).size()) + " " + r[2] + "\n";
        std::filesystem::create_directories(r[2]);
    }
    write("folderMag.dat", table);
    write("desc/resourceMag.txt", "0 0 0\r\n");
    write("lib/relation.txt", "<0(3 Models)><0(4 Pictures)>");
    char here[4096];
    // The table is loaded against the absolute working folder; if getcwd fails, the run stops
    // instead of fuzzing with no root.
    if (!::getcwd(here, sizeof here))
        std::abort();
    folderMag::Instance().Init(here, "folderMag.dat");
    library = std::make_unique<ResourceMag>();
    if (const char* seeds = std::getenv("NESTIVA_FUZZ_WRITE_SEEDS"))
        writeSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Both readers get the same file and their results are dropped, so only a crash, hang or
    // sanitizer report counts; the index is read on its own first, outside the library.
    const std::string path = fuzz::writeInput(data, size, "in.nvsx");
    std::vector<PackageIndex::Entry> index;
    readResourcePackageIndex(path, index);
    ResourceFileList entries;
    readResourcePackage(*library, path, nullptr, PictureExtensionSet::getInstance(), entries);
    return 0;
}
