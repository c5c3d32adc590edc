// Import throughput: a model with 50 materials and 200 textures of 256 KiB
// each is imported 20 times into fresh library folders. Its peer, timed in
// the same run, is `cp` of the same files into a fresh folder followed by
// one `sync -f` of that folder (a sync of its file system: what makes the
// copies durable, as the import's are).
#include "house3d/ogre/OgreEngine.h"
#include "import/RedaMesh.h"
#include "tests/import/MeshFixture.h"

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

const int kMaterials = 50;
const int kTexturesPerMaterial = 4;
const std::size_t kTextureBytes = 256 * 1024;
const int kRuns = 20;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Writes the source model into src: a single material script holding kMaterials materials of
// kTexturesPerMaterial texture units each, one texture file per unit, and a mesh that names the
// materials. The fixed seed makes every benchmark run write the same bytes.
void writeModel(const std::string& src)
{
    fs::create_directories(src);
    std::vector<std::string> materials;
    std::string script;
    std::mt19937 random(7);
    // A single buffer serves every texture; it is refilled with fresh random bytes for each file,
    // so no two textures are alike.
    std::string bytes(kTextureBytes, '\0');
    for (int m = 0; m < kMaterials; ++m) {
        const std::string name = "Material" + std::to_string(m);
        materials.push_back(name);
        script += "material " + name + "\n{\n    technique\n    {\n        pass\n        {\n";
        for (int t = 0; t < kTexturesPerMaterial; ++t) {
            // For example, material 3, unit 1 gives "tex3_1.png", the name the script refers to.
            const std::string texture = "tex" + std::to_string(m) + "_" + std::to_string(t) + ".png";
            script += "            texture_unit\n            {\n                texture " + texture
                + "\n            }\n";
            for (char& c : bytes)
                c = static_cast<char>(random());
            // The temporary stream is closed at the end of the statement, so each file is complete
            // before the next is written.
            std::ofstream(src + "/" + texture, std::ios::binary) << bytes;
        }
        script += "        }\n    }\n}\n";
    }
    std::ofstream(src + "/model.material", std::ios::binary) << script;
    // The mesh receives the material names in script order.
    writeFixtureMesh(src + "/model.mesh", materials);
}

// One import into `lib` as the library panel does it; false on failure.
bool importOnce(const std::string& src, const std::string& lib)
{
    Reda::RedaMesh mesh("model.mesh", "model.material", src, src, lib + "/xml/U_desc.xml");
    std::vector<Reda::NamePair> pairs;
    // getNames fills the entries to be renamed; if it fails, the import stops before anything is
    // written.
    if (!mesh.getNames(pairs))
        return false;
    // Every entry gets the next name in sequence (N0, N1, ...) whatever its type, so names never
    // clash within one import.
    int n = 0;
    for (Reda::NamePair& p : pairs) {
        const std::string fresh = "N" + std::to_string(n++);
        if (p.type == "Mesh") {
            p.newPath = lib + "/mesh";
            p.newName = fresh + ".mesh";
        } else if (p.type == "MaterialFile") {
            p.newPath = lib + "/res";
            p.newName = fresh + ".material";
        } else if (p.kind == "File") {
            p.path = src;
            p.newPath = lib + "/texture";
            p.newName = fresh + ".png";
        } else {
            p.newName = fresh;
        }
    }
    // Conversion writes to each entry's new path and name.
    if (!mesh.convertMesh(pairs)) {
        std::fprintf(stderr, "import failed: %s\n", mesh.getLastError().c_str());
        return false;
    }
    mesh.addRenderDesc("U_Render.xml", lib + "/xml/U_Render.xml");
    mesh.addRenderProperty("Ref", "0.500000");
    mesh.addMeshProperty("caption", "model");
    return mesh.save();
}

} // namespace

int main()
{
    std::string engineError;
    const std::unique_ptr<HOUSE3D::OgreEngine> engine = HOUSE3D::OgreEngine::startHeadless("bench_import.log", engineError);
    if (!engine) {
        std::fprintf(stderr, "bench_import: %s\n", engineError.c_str());
        return 1;
    }
    // Each % becomes a random hex digit, so every run gets its own root.
    const fs::path root = fs::temp_directory_path() / fs::unique_path("nestiva-bench-import-%%%%%%");
    const std::string src = (root / "src").string();
    writeModel(src);
    // 200 textures plus model.mesh and model.material gives 202 files.
    const int files = kMaterials * kTexturesPerMaterial + 2;
    std::uintmax_t bytes = 0;
    // The iterator is not recursive; writeModel puts every file directly in src, so all of them
    // are counted.
    for (const auto& e : fs::directory_iterator(src))
        bytes += fs::file_size(e.path());

    double importTime = 0;
    double copyTime = 0;
    // Only the import call and the cp command are timed. Creating and removing the folders stays
    // outside both timers.
    for (int run = 0; run < kRuns; ++run) {
        const std::string lib = (root / "lib").string();
        // importOnce writes into these four subfolders, so they must exist first.
        for (const char* f : {"mesh", "res", "texture", "xml"})
            fs::create_directories(lib + "/" + f);
        Clock::time_point start = Clock::now();
        if (!importOnce(src, lib))
            return 1;
        importTime += seconds(start);
        fs::remove_all(lib);

        const std::string target = (root / "cp").string();
        fs::create_directories(target);
        start = Clock::now();
        if (std::system(("cp " + src + "/* " + target + "/ && sync -f " + target).c_str()) != 0)
            return 1;
        copyTime += seconds(start);
        fs::remove_all(target);
    }
    fs::remove_all(root);

    // This is the volume over all runs: a little over 50 MiB per import, times 20.
    const double mb = static_cast<double>(bytes) * kRuns / (1024.0 * 1024.0);
    std::printf("model: %d materials, %d textures of %zu KiB, %d files, %.1f MB; %d imports\n", kMaterials,
                kMaterials * kTexturesPerMaterial, kTextureBytes / 1024, files, bytes / (1024.0 * 1024.0), kRuns);
    std::printf("import throughput:  %.3f s, %.0f files/s, %.1f MB/s\n", importTime, files * kRuns / importTime, mb / importTime);
    std::printf("cp+sync throughput: %.3f s, %.0f files/s, %.1f MB/s\n", copyTime, files * kRuns / copyTime, mb / copyTime);
    // A ratio above 1 means the import took longer than cp plus sync.
    std::printf("import: %.3f s; cp+sync: %.3f s; ratio %.2f\n", importTime, copyTime, importTime / copyTime);
    return 0;
}
