// Package throughput: a library of 500 resources (250 models with mesh,
// material script and PNG texture; 250 JPEG pictures) holding about 20 MB of
// pictures (stored raw) and 40 MB of compressible files is exported into one
// package and imported into an empty library. The same files are packed with
// `tar czf` and unpacked with `tar xzf` in the same run for comparison.
#include "folders/folderMag.h"
#include "platform/tessel/SerializeMeshDesc.h"
#include "platform/tessel/SerializePicDesc.h"
#include "platform/win/MessageBox.h"
#include "resource_library/PictureExtensionSet.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ResourcePackage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Written as folderMag.dat in each library. The relative folders it names are among the
// directories in kFolders.
const char* kTable =
    "10\n"
    "6 2dfile 1 5 plan/\n5 scene 2 6 scene/\n4 mesh 3 5 mesh/\n3 pic 4 4 pic/\n"
    "8 smallpic 5 9 smallpic/\n11 resourcexml 6 12 resourcexml/\n6 script 8 4 res/\n"
    "7 texture 10 8 texture/\n11 resourceMag 12 8 library/\n14 folderRelation 13 8 library/\n";
const char* kFolders[] = {"plan", "scene", "mesh", "pic", "smallpic", "resourcexml", "res", "texture", "library"};

// The fixed seed makes every run produce the same bytes and sizes.
std::mt19937 rng(12345);
// Counts only the bytes written through writeFile, not descriptors or registry files. Both the
// package and the tar rates divide by this total.
std::uint64_t payload = 0;

void writeFile(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
    payload += data.size();
}

// Incompressible bytes, like a JPEG or PNG body.
std::string noise(std::size_t n)
{
    // Each byte is the low 8 bits of one generator output.
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Text that compresses about as well as a mesh or a material script.
std::string text(std::size_t n)
{
    static const char* words[] = {"vertex", "position", "normal", "texcoord", "pass", "technique",
                                  "ambient", "diffuse", "specular", "face", "index", "material"};
    std::string s;
    // Appends a word, then a number such as "42.517000" (rng() % 100000 / 1000.0 lies in
    // 0..99.999), then a space or, one time in eight, a newline. The text is then cut to exactly n
    // bytes.
    while (s.size() < n) {
        s += words[rng() % 12];
        s += ' ';
        s += std::to_string(rng() % 100000 / 1000.0);
        s += (rng() % 8 == 0) ? "\n" : " ";
    }
    s.resize(n);
    return s;
}

std::string makeLibrary(const std::string& base)
{
    // Every library gets the same layout, an empty registry, and a relation with folders 3 and 12.
    // These match the objectType values given to models and pictures below.
    fs::create_directories(base);
    std::ofstream(base + "/folderMag.dat") << kTable;
    for (const char* f : kFolders)
        fs::create_directories(base + "/" + f);
    std::ofstream(base + "/library/resourceMag.txt") << "0 0 0\r\n";
    std::ofstream(base + "/library/relation.txt") << "<0(3 Models)><0(12 Walls)>";
    return base;
}

void enter(const std::string& base)
{
    // The working directory and folderMag must both point at the library in use. Relative paths
    // such as "mesh/" resolve against it, and a failed chdir ends the run.
    if (::chdir(base.c_str()) != 0) {
        std::perror(base.c_str());
        std::exit(1);
    }
    folderMag::Instance().Init(base, "folderMag.dat");
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double timeCommand(const std::string& cmd)
{
    auto t = std::chrono::steady_clock::now();
    // Any failing command ends the run, so a broken tar never reports a time.
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
        std::exit(1);
    }
    return seconds(t);
}

}  // namespace

int main()
{
    // Every message box answers OK at once, so no dialog can block the run.
    win::setMessageBoxFunction([](const std::string&, const std::string&, int) { return win::IDOK; });
    char tmpl[] = "/tmp/nestiva-bench-package-XXXXXX";
    const std::string work = ::mkdtemp(tmpl);
    const std::string src = makeLibrary(work + "/src");
    const std::string dst = makeLibrary(work + "/dst");
    enter(src);

    std::vector<std::string> names;
    std::uint64_t pictures = 0;
    {
        ResourceMag mag;
        // All 500 registrations fall between beginBatch and endBatch.
        mag.registry().beginBatch();
        for (int i = 0; i < 250; ++i) {
            const std::string n = "model" + std::to_string(i) + ".mesh";
            // Per model: a 120 kB mesh, a 40 kB script and a 40 kB noise texture, 200 kB in all.
            // Over 250 models that is 50 MB. Adding 250 pictures of 40 kB gives 60 MB, of which 20
            // MB is noise.
            writeFile("mesh/" + n, text(120000));
            writeFile("res/m" + std::to_string(i) + ".material", text(40000));
            const std::string tex = "t" + std::to_string(i) + ".png";
            writeFile("texture/" + tex, noise(40000));
            pictures += 40000;
            Tessel::MaterialStruct m;
            m.name = "m" + std::to_string(i);
            m.materialFile = m.name + ".material";
            m.textures.push_back({tex, tex});
            Tessel::SerializeMeshDesc desc("resourcexml/" + n + ".xml");
            desc.setMeshInfo(n, n, {m});
            // objectType "3" places models in folder 3 of relation.txt; pictures use "12".
            desc.setProperty("objectType", "3");
            desc.save();
            mag.registry().registerLocal(n + ".xml", n);
            names.push_back(n);
        }
        for (int i = 0; i < 250; ++i) {
            const std::string n = "wall" + std::to_string(i) + ".jpg";
            writeFile("pic/" + n, noise(40000));
            pictures += 40000;
            Tessel::SerializePicDesc desc("resourcexml/" + n + ".xml");
            desc.setPicInfo(n, n);
            desc.setPicProperty("objectType", "12");
            desc.save();
            mag.registry().registerLocal(n + ".xml", n);
            names.push_back(n);
        }
        mag.registry().endBatch();
    }

    ResourceMag source;
    const std::string package = work + "/library.nvsx";
    auto t = std::chrono::steady_clock::now();
    // Gathers the files that belong to the 500 named resources; these become the package entries
    // counted in the summary.
    const ResourceFileList entries = collectResourceFiles(source, visitedResourceSet(), names);
    if (!writeResourcePackage(entries, PictureExtensionSet::getInstance(), package, nullptr)) {
        std::fprintf(stderr, "write failed: %s\n", lastPackageError().c_str());
        return 1;
    }
    const double write = seconds(t);

    // The import needs dst as both working directory and folderMag root before target is
    // constructed.
    enter(dst);
    ResourceMag target;
    t = std::chrono::steady_clock::now();
    ResourceFileList read;
    // Reading and registering are timed together as one figure.
    if (!readResourcePackage(target, package, nullptr, PictureExtensionSet::getInstance(), read) ||
        !registerPackageResources(target, read)) {
        std::fprintf(stderr, "read failed: %s\n", lastPackageError().c_str());
        return 1;
    }
    const double readTime = seconds(t);

    // tar packs these five folders of src, which hold the generated resource files.
    const std::string folders = "mesh res texture pic resourcexml";
    const double tarWrite = timeCommand("tar czf " + work + "/library.tgz -C " + src + " " + folders);
    fs::create_directories(work + "/untar");
    const double tarRead = timeCommand("tar xzf " + work + "/library.tgz -C " + work + "/untar");

    // For example, 60,000,000 bytes gives 60.0 MB, and a 1.5 s write gives 40.0 MB/s.
    const double mb = payload / 1e6;
    std::printf("library: %zu resources, %zu package entries, %.1f MB (%.1f MB pictures stored raw)\n",
                names.size(), entries.size(), mb, pictures / 1e6);
    std::printf("package: %.1f MB, tar.gz: %.1f MB\n", fs::file_size(package) / 1e6,
                fs::file_size(work + "/library.tgz") / 1e6);
    std::printf("write: %.3f s, %.1f MB/s; tar czf: %.3f s, %.1f MB/s; ratio write/tar czf time %.2f\n", write,
                mb / write, tarWrite, mb / tarWrite, write / tarWrite);
    std::printf("read+register: %.3f s, %.1f MB/s; tar xzf: %.3f s, %.1f MB/s; ratio read/tar xzf time %.2f\n",
                readTime, mb / readTime, tarRead, mb / tarRead, readTime / tarRead);

    std::error_code ec;
    // The error_code overload makes a cleanup failure silent instead of throwing.
    fs::remove_all(work, ec);
    return 0;
}
