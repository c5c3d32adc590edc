// nvsx_pack list PACKAGE
// nvsx_pack import PACKAGE WORKFOLDER
// nvsx_pack export WORKFOLDER -o PACKAGE NAME...
//
// list prints one line per entry: name, folder id, body length.
// import reads the package into the library of the working folder and
// registers its resources; the exit status is 0 only when both succeeded.
// export writes the package of the named resources.
#include "folders/folderMag.h"
#include "platform/win/MessageBox.h"
#include "resource_library/PictureExtensionSet.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ResourcePackage.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Prints the three accepted command forms and returns 2, which main passes on as the exit status
// whenever the arguments match none of them.
int usage()
{
    std::fprintf(stderr,
                 "usage: nvsx_pack list PACKAGE\n"
                 "       nvsx_pack import PACKAGE WORKFOLDER\n"
                 "       nvsx_pack export WORKFOLDER -o PACKAGE NAME...\n");
    return 2;
}

// Resolves a path against the current directory and returns it unchanged if that fails. import and
// exportPackage resolve the package path before enterWorkingFolder changes directory; otherwise a
// relative package path would be looked up inside the working folder.
std::string absolute(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    return ec ? path : p.string();
}

// Makes the working folder current and reads its folder table.
bool enterWorkingFolder(const std::string& folder)
{
    const std::string abs = absolute(folder);
    if (!fs::is_regular_file(abs + "/folderMag.dat")) {
        std::fprintf(stderr, "nvsx_pack: %s: no folderMag.dat in this working folder\n", folder.c_str());
        return false;
    }
    // The folder table is initialised only after the directory change succeeds, so a failure here
    // leaves it untouched.
    if (::chdir(abs.c_str()) != 0) {
        std::fprintf(stderr, "nvsx_pack: %s: cannot enter\n", folder.c_str());
        return false;
    }
    // import and exportPackage both call this before taking ResourceMag::Instance(), so the folder
    // table is loaded before the library is first used.
    folderMag::Instance().Init(abs, "folderMag.dat");
    return true;
}

// Needs no working folder because it reads only the package index. Each line looks like
// "chair.mesh 3 1024".
int list(const std::string& package)
{
    std::vector<PackageIndex::Entry> index;
    if (!readResourcePackageIndex(package, index)) {
        std::fprintf(stderr, "nvsx_pack: %s: %s\n", package.c_str(), lastPackageError().c_str());
        return 1;
    }
    for (const auto& e : index)
        std::printf("%s %d %u\n", e.file.name.c_str(), e.file.folderId, e.length);
    return 0;
}

int import(const std::string& packageIn, const std::string& folder)
{
    const std::string package = absolute(packageIn);
    if (!enterWorkingFolder(folder))
        return 1;
    ResourceMag* mag = ResourceMag::Instance();
    ResourceFileList entries;
    // Every entry is read before any registration is tried, so a read error leaves nothing
    // registered.
    if (!readResourcePackage(*mag, package, nullptr, PictureExtensionSet::getInstance(), entries)) {
        std::fprintf(stderr, "nvsx_pack: %s: %s\n", packageIn.c_str(), lastPackageError().c_str());
        return 1;
    }
    if (!registerPackageResources(*mag, entries)) {
        std::fprintf(stderr, "nvsx_pack: %s: the resources could not all be registered\n", packageIn.c_str());
        return 1;
    }
    return 0;
}

int exportPackage(const std::string& folder, const std::string& packageIn, const std::vector<std::string>& names)
{
    const std::string package = absolute(packageIn);
    if (!enterWorkingFolder(folder))
        return 1;
    ResourceMag* mag = ResourceMag::Instance();
    // All names are checked before anything is written, so one unknown name produces no package at
    // all. A name counts as present when getDescFile gives a non-empty string.
    for (const auto& name : names) {
        if (mag->getDescFile(name).empty()) {
            std::fprintf(stderr, "nvsx_pack: %s: no such resource in this library\n", name.c_str());
            return 1;
        }
    }
    // The named resources are expanded into the files to pack, starting from a newly constructed
    // visitedResourceSet.
    const ResourceFileList entries = collectResourceFiles(*mag, visitedResourceSet(), names);
    if (!writeResourcePackage(entries, PictureExtensionSet::getInstance(), package, nullptr)) {
        std::fprintf(stderr, "nvsx_pack: %s: %s\n", packageIn.c_str(), lastPackageError().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Message boxes raised by library code go to stderr and are answered with IDOK, so the tool
    // never waits on a dialog.
    win::setMessageBoxFunction([](const std::string& text, const std::string& caption, int) {
        std::fprintf(stderr, "nvsx_pack: %s: %s\n", caption.c_str(), text.c_str());
        return win::IDOK;
    });
    // args leaves out the program name. export needs at least one name after "-o PACKAGE": "export
    // W -o P.pkg a b" gives the names {a, b}.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "list")
        return list(args[1]);
    if (args.size() == 3 && args[0] == "import")
        return import(args[1], args[2]);
    if (args.size() >= 5 && args[0] == "export" && args[2] == "-o")
        return exportPackage(args[1], args[3], std::vector<std::string>(args.begin() + 4, args.end()));
    return usage();
}
