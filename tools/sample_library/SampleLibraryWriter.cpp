/*
 * Writes the sample library into a working folder. run() first calls prepare(), which enters the
 * folder, loads its folder table, deletes earlier files carrying the sample prefix, and writes a
 * fresh category tree and resourceMag.txt. Then, inside one batch on a new ResourceMag, run() adds
 * every model, the pictures and the flat. Each is rendered to files, described through the Reda or
 * Tessel writers and registered with registerResource. The batches are ended even after a failure,
 * and models_, wallpapers_, floors_ and plans_ count only what was added. writeModelFolder writes
 * one model's source files into any folder without touching the library.
 */
#include "tools/sample_library/SampleLibraryWriter.h"

#include "folders/folderMag.h"
#include "import/RedaMesh.h"
#include "import/RedaPic.h"
#include "plan2d/OpeningSymbol.h"
#include "plan2d/PlanFile.h"
#include "plan2d/PlanModel.h"
#include "plan2d/doc/I2DSceneDraw.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/tessel/Serialize2DFileDesc.h"
#include "platform/win_gui/ClientPicture.h"
#include "resource_library/ResourceMag.h"
#include "tools/sample_library/OgreMeshWriter.h"
#include "tools/sample_library/SampleCatalogue.h"
#include "tools/sample_library/SampleTextures.h"
#include "tools/sample_library/ThumbnailRenderer.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <boost/filesystem.hpp>

#include <cstdint>
#include <cstdio>
#include <fstream>

namespace fs = boost::filesystem;
using sample_catalogue::Model;

namespace {

constexpr int kThumbSize = 200;
constexpr int kJpegQuality = 82;
// kPrefix is eight characters long, the length prepare compares when deleting earlier sample
// files. The two must change together.
const char* const kPrefix = "nestiva_";

// Library folders of the working folder, by type name.
const char* const kLibraryTypes[] = {"mesh", "script", "texture", "pic", "smallpic", "resourcexml", "2dfile"};

// A fixed seed per file name (FNV-1a), the same in every process.
unsigned seedOf(const std::string& name)
{
    // Seeding by name rather than by catalogue position keeps each texture's seed when entries are
    // added or reordered.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}

// For example, named("sofa3", ".mesh") gives the prefix followed by "sofa3.mesh".
std::string named(const std::string& slug, const std::string& tail) { return kPrefix + slug + tail; }

bool saveJpeg(const QImage& image, const std::string& path, std::string& error)
{
    if (image.save(QString::fromStdString(path), "JPEG", kJpegQuality))
        return true;
    error = "cannot write " + path;
    return false;
}

bool writeText(const std::string& path, const std::string& text, std::string& error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The stream state after flush reports a failed open as well as a failed write.
    if (out.flush())
        return true;
    error = "cannot write " + path;
    return false;
}

// A fixed-function material script: one texture, lit, no shaders.
std::string materialScript(const Model& model)
{
    // Writes one material block per Model material. Each block is named like its texture without
    // ".jpg" and uses the texture file that writeModelSources saves under that name.
    std::string s;
    for (const auto& m : model.materials) {
        const std::string name = named(model.slug, "_" + m.suffix);
        s += "material " + name + "\n{\n    technique\n    {\n        pass\n        {\n";
        s += "            ambient 0.7 0.7 0.7\n            diffuse 1 1 1\n";
        s += "            texture_unit\n            {\n                texture " + name + ".jpg\n";
        s += "            }\n        }\n    }\n}\n\n";
    }
    return s;
}

const Model* findModel(const std::vector<Model>& models, const std::string& slug)
{
    for (const Model& m : models)
        if (m.slug == slug)
            return &m;
    return nullptr;
}

// Mesh, script, textures and preview of one model into `folder`.
bool writeModelSources(const Model& model, const std::string& folder, std::string& error)
{
    // materials[i] names part i's material, and colours[i] is its texture's mean colour, which the
    // thumbnail renderer uses for that part.
    std::vector<std::string> materials;
    std::vector<QColor> colours;
    for (const auto& m : model.materials) {
        const std::string name = named(model.slug, "_" + m.suffix);
        materials.push_back(name);
        const QImage texture = sample_textures::make(m.texture, m.base, m.accent,
                                                     seedOf(name));
        colours.push_back(sample_textures::meanColour(texture));
        if (!saveJpeg(texture, folder + "/" + name + ".jpg", error))
            return false;
    }
    // The textures are written first, then the mesh, the material script and the preview, and the
    // first failure stops the rest.
    if (!writeOgreMesh(model.geometry, materials, folder + "/" + named(model.slug, ".mesh"), error))
        return false;
    if (!writeText(folder + "/" + named(model.slug, ".material"), materialScript(model), error))
        return false;
    return saveJpeg(thumbnail_renderer::render(model.geometry, colours, kThumbSize),
                    folder + "/" + named(model.slug, "_preview.jpeg"), error);
}

// The sample flat: five rooms in 10 × 8 m around the origin, doors between
// them, windows out.
void buildFlat(PlanModel& plan)
{
    // k matches ModelGeometry::kUnitsPerMetre. Walls are 15 units thick and 2.8 m high.
    const float k = 62.5f, thick = 15.f, height = 2.8f * k;
    std::map<std::pair<int, int>, int> corners;
    const auto corner = [&](float x, float y) {
        // Corners are keyed in decimetres, so wall ends given in metres share one plan corner: (4,
        // 4.5) becomes key (40, 45). Plan coordinates are shifted by (5, 4) m to centre the flat
        // on the origin.
        const std::pair<int, int> key(static_cast<int>(x * 10), static_cast<int>(y * 10));
        auto it = corners.find(key);
        if (it == corners.end())
            it = corners.emplace(key, plan.addCorner((x - 5) * k, (y - 4) * k)).first;
        return it->second;
    };
    const auto wall = [&](float x1, float y1, float x2, float y2) {
        return plan.addWall(corner(x1, y1), corner(x2, y2), thick, height);
    };
    // Each window faces the direction OpeningSymbol derives from its wall's two corners. It is 1.4
    // m high on a 0.9 m sill.
    const auto window = [&](int w, float x, float y, float width) {
        const PlanWall* pw = plan.findWall(w);
        const PlanCorner a = plan.getCorner(pw->corner1), b = plan.getCorner(pw->corner2);
        const PlanPoint dir = OpeningSymbol::windowDirection({a.x, a.y}, {b.x, b.y});
        PlanWindow* r = plan.addWindowRecord(w, (x - 5) * k, (y - 4) * k, width * k, thick, dir.x, dir.y);
        r->height = 1.4f * k;
        r->sill = 0.9f * k;
    };
    const auto door = [&](int w, float x, float y, float width) {
        const PlanWall* pw = plan.findWall(w);
        const PlanCorner a = plan.getCorner(pw->corner1), b = plan.getCorner(pw->corner2);
        const PlanPoint dir = OpeningSymbol::doorDirection({a.x, a.y}, {b.x, b.y});
        PlanDoor* r = plan.addDoorRecord(w, (x - 5) * k, (y - 4) * k, width * k, width * k, dir.x, dir.y);
        // Doors are 2.1 m high.
        r->height = 2.1f * k;
    };
    // Outside.
    const int top1 = wall(0, 0, 4, 0), top2 = wall(4, 0, 7, 0), top3 = wall(7, 0, 10, 0);
    // Outer walls are split at x = 4 and x = 7 along the top and at y = 4.5 on the right, so each
    // inner wall ends on a shared corner. Each opening lies within the segment it names, as the
    // window at (2, 0) does on top1, which runs from 0 to 4.
    const int right1 = wall(10, 0, 10, 4.5f), right2 = wall(10, 4.5f, 10, 8);
    const int bottom1 = wall(10, 8, 7, 8), bottom2 = wall(7, 8, 0, 8);
    const int left2 = wall(0, 8, 0, 4.5f);
    wall(0, 4.5f, 0, 0);
    // Inside.
    wall(4, 0, 4, 4.5f);
    wall(7, 0, 7, 4.5f);
    const int kitchen = wall(7, 4.5f, 7, 8);
    const int bed1 = wall(0, 4.5f, 4, 4.5f), bed2 = wall(4, 4.5f, 7, 4.5f), study = wall(7, 4.5f, 10, 4.5f);
    window(top1, 2, 0, 1.5f);
    window(top2, 5.5f, 0, 1.2f);
    window(top3, 8.5f, 0, 1.2f);
    window(right1, 10, 2.2f, 1.2f);
    window(right2, 10, 6.2f, 1.2f);
    window(bottom2, 3.5f, 8, 2.4f);
    window(left2, 0, 6.2f, 1.2f);
    door(bottom1, 8.5f, 8, 1.0f);
    door(bed1, 2.8f, 4.5f, 0.9f);
    door(bed2, 5.6f, 4.5f, 0.9f);
    door(study, 8.0f, 4.5f, 0.9f);
    door(kitchen, 7, 6.3f, 0.9f);
}

// Uses the same fitting as plan_render: a 12-pixel margin on each side of a 320 × 320 picture and
// zoom never above 1. The result is then scaled down to kThumbSize.
QImage planThumbnail(const std::string& planPath)
{
    I2DSceneDraw doc;
    loadPlanFile(doc.plan(), planPath);
    const int w = 320, h = 320;
    ClientPicture picture(w, h);
    doc.setWindow(&picture);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& [id, c] : doc.plan().corners()) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    doc.setZoom(std::min(1.f, std::min((w - 24) / std::max(1.f, maxX - minX), (h - 24) / std::max(1.f, maxY - minY))));
    const PlanTransform& t = doc.transform();
    doc.setPan(static_cast<int>(std::lround((minX + maxX) / 2 - t.centreX())),
               static_cast<int>(std::lround((minY + maxY) / 2 - t.centreY())));
    doc.draw();
    return picture.image().scaled(kThumbSize, kThumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

SampleLibraryWriter::SampleLibraryWriter(std::string workFolder) : work_(std::move(workFolder)) {}

bool SampleLibraryWriter::writeModelFolder(const std::string& slug, const std::string& folder, std::string& error)
{
    const std::vector<Model> all = sample_catalogue::models();
    const Model* model = findModel(all, slug);
    if (!model) {
        error = "no sample model " + slug;
        return false;
    }
    // An existing folder is accepted because is_directory is checked rather than the result of
    // create_directories.
    boost::system::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        error = "cannot make folder " + folder;
        return false;
    }
    return writeModelSources(*model, folder, error);
}

// Removes the earlier sample files, writes the two library files afresh.
bool SampleLibraryWriter::prepare(std::string& error)
{
    boost::system::error_code ec;
    if (!fs::is_regular_file(work_ + "/folderMag.dat", ec)) {
        error = work_ + " has no folderMag.dat";
        return false;
    }
    if (!QDir::setCurrent(QString::fromStdString(work_))) {
        error = "cannot enter " + work_;
        return false;
    }
    folderMag& table = folderMag::Instance();
    // "." refers to work_, since the current directory was changed just above.
    table.Init(".", "folderMag.dat");
    // Every listed type must have a folder in the table. Only files whose names start with kPrefix
    // are deleted, and anything else there is kept.
    for (const char* type : kLibraryTypes) {
        const std::string folder = table.getFolder(type);
        if (folder.empty()) {
            error = std::string("the folder table lacks ") + type;
            return false;
        }
        fs::create_directories(folder, ec);
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().compare(0, 8, kPrefix) == 0)
                fs::remove(it->path(), ec);
    }
    const std::string library = table.getFolder("resourceMag");
    fs::create_directories(library, ec);
    // Each top-level folder becomes "<0(id name)children>" and each child "<0(id name)>". For
    // example, folder 1 with child 1001 gives "<0(1 name)<0(1001 name)>>".
    std::string tree;
    for (const auto& f : sample_catalogue::folders()) {
        if (f.parent != 0)
            continue;
        std::string children;
        for (const auto& c : sample_catalogue::folders())
            if (c.parent == f.id)
                children += "<0(" + std::to_string(c.id) + " " + c.name + ")>";
        tree += "<0(" + std::to_string(f.id) + " " + f.name + ")" + children + ">";
    }
    Tessel::ParseResourceCollection::setSearchFolders({table.getFolder("resourcexml")});
    // Folder paths from the table are joined to file names without adding a separator, here and in
    // the add methods.
    return writeText(table.getFolder("folderRelation") + "relation.txt", tree, error) &&
           writeText(library + "resourceMag.txt", "0 0 0\r\n", error);
}

bool SampleLibraryWriter::registerResource(ResourceMag& mag, const std::string& name, const std::string& desc,
                                           int folder, std::string& error)
{
    ResourceRegistry& registry = mag.registry();
    // The resource is registered under its name and description first. Then every other file
    // listed for it is added as an imported name unless it is already known, so a file shared by
    // two resources is added once. Last, the resource is filed in its folder.
    if (!registry.registerImported(desc, name)) {
        error = "cannot register " + name;
        return false;
    }
    for (const ResourceFileEntry& e : mag.getResourceFileList(name))
        if (e.name != name && e.name != desc && !registry.importedNames().count(e.name) &&
            !registry.addImportedName(e.name, false)) {
            error = "cannot register " + e.name;
            return false;
        }
    if (!mag.addResourceToFolder(name, folder)) {
        error = "cannot file " + name;
        return false;
    }
    return true;
}

bool SampleLibraryWriter::addModel(ResourceMag& mag, const Model& model, std::string& error)
{
    // The sources are staged in a temporary folder that QTemporaryDir deletes when stage goes out
    // of scope, after convertMesh has written them into the library folders.
    QTemporaryDir stage;
    if (!stage.isValid()) {
        error = "no temporary folder";
        return false;
    }
    const std::string from = stage.path().toStdString();
    if (!writeModelSources(model, from, error))
        return false;
    folderMag& table = folderMag::Instance();
    const std::string name = named(model.slug, ".mesh");
    const std::string desc = named(model.slug, "_desc.xml");
    const std::string render = named(model.slug, "_Render.xml");
    const std::string thumb = named(model.slug, "_thumb.jpeg");
    Reda::RedaMesh mesh(name, named(model.slug, ".material"), from, from, desc);
    std::vector<Reda::NamePair> pairs;
    if (!mesh.getNames(pairs)) {
        error = mesh.getLastError();
        return false;
    }
    // Names are kept as they are. Files are sent by type to the mesh, script or texture folder,
    // and any other file is read from the staging folder.
    for (Reda::NamePair& p : pairs) {
        p.newName = p.name; // the sample's names are fixed already
        if (p.kind != "File")
            continue;
        if (p.type == "Mesh")
            p.newPath = table.getFolder("mesh");
        else if (p.type == "MaterialFile")
            p.newPath = table.getFolder("script");
        else {
            p.path = from;
            p.newPath = table.getFolder("texture");
        }
    }
    if (!mesh.convertMesh(pairs)) {
        error = model.slug + ": " + mesh.getLastError();
        return false;
    }
    mesh.addRenderDesc(render, render);
    mesh.addMeshProperty("caption", model.caption);
    mesh.addMeshProperty("objectType", std::to_string(model.folder));
    mesh.addMeshProperty("pic", thumb);
    mesh.addRenderProperty("Ref", "0.500000");
    boost::system::error_code ec;
    // The staged preview becomes the library thumbnail in smallpic, overwriting any earlier copy.
    fs::copy_file(from + "/" + named(model.slug, "_preview.jpeg"), table.getFolder("smallpic") + thumb,
                  fs::copy_option::overwrite_if_exists, ec);
    if (ec) {
        error = "cannot write " + thumb;
        return false;
    }
    if (!mesh.save()) {
        error = model.slug + ": " + mesh.getLastError();
        return false;
    }
    return registerResource(mag, name, desc, model.folder, error);
}

bool SampleLibraryWriter::addPictures(ResourceMag& mag, std::string& error)
{
    // One staging folder serves all pictures. The full-size JPEG is staged, while its thumbnail is
    // written straight into smallpic.
    QTemporaryDir stage;
    folderMag& table = folderMag::Instance();
    for (const auto& p : sample_catalogue::pictures()) {
        const std::string name = named(p.slug, ".jpg");
        const std::string desc = named(p.slug, "_desc.xml");
        const std::string thumb = named(p.slug, "_thumb.jpeg");
        const QImage picture = sample_textures::make(p.texture, p.base, p.accent,
                                                     seedOf(name));
        const std::string from = stage.path().toStdString();
        if (!saveJpeg(picture, from + "/" + name, error) ||
            !saveJpeg(picture.scaled(kThumbSize, kThumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                      table.getFolder("smallpic") + thumb, error))
            return false;
        Reda::RedaPic pic(name, from, desc);
        std::vector<Reda::NamePair> pairs;
        pic.getNamePairs(pairs);
        // Entry 0 is the picture's own file, placed in the pic folder under the same name.
        pairs[0].newPath = table.getFolder("pic");
        pairs[0].newName = name;
        if (!pic.import(pairs)) {
            error = p.slug + ": " + pic.getLastError();
            return false;
        }
        pic.addProperty("caption", p.caption);
        pic.addProperty("objectType", std::to_string(p.folder));
        pic.addProperty("pic", thumb);
        if (!pic.save()) {
            error = p.slug + ": " + pic.getLastError();
            return false;
        }
        if (!registerResource(mag, name, desc, p.folder, error))
            return false;
        (p.folder == 6 ? wallpapers_ : floors_)++;
    }
    return true;
}

// The plan is saved straight into the 2dfile folder without staging. The thumbnail is then drawn
// by reading that saved file back, so it shows what was written.
bool SampleLibraryWriter::addFlat(ResourceMag& mag, std::string& error)
{
    folderMag& table = folderMag::Instance();
    const std::string name = named(sample_catalogue::kFlatSlug, ".2dhouse");
    const std::string desc = named(sample_catalogue::kFlatSlug, "_desc.xml");
    const std::string thumb = named(sample_catalogue::kFlatSlug, "_thumb.jpeg");
    const std::string planPath = table.getFolder("2dfile") + name;
    PlanModel plan;
    buildFlat(plan);
    if (!savePlanFile(plan, planPath)) {
        error = "cannot write " + planPath;
        return false;
    }
    if (!saveJpeg(planThumbnail(planPath), table.getFolder("smallpic") + thumb, error))
        return false;
    Tessel::Serialize2DFileDesc document(desc);
    document.add2DFileName(sample_catalogue::kFlatCaption, name);
    document.addProperty("caption", sample_catalogue::kFlatCaption);
    document.addProperty("pic", thumb);
    document.addProperty("objectType", std::to_string(sample_catalogue::kFlatFolder));
    if (!document.save()) {
        error = "cannot write " + desc + ": " + document.getLastError();
        return false;
    }
    if (!registerResource(mag, name, desc, sample_catalogue::kFlatFolder, error))
        return false;
    ++plans_;
    return true;
}

bool SampleLibraryWriter::run(std::string& error)
{
    if (!prepare(error))
        return false;
    // The library is built on a local ResourceMag whose registry and folders are held in batches,
    // and endBatch saves them.
    ResourceMag mag;
    mag.registry().beginBatch();
    mag.folders().beginBatch();
    bool ok = true;
    for (const Model& model : sample_catalogue::models()) {
        ok = addModel(mag, model, error);
        if (!ok)
            break;
        ++models_;
    }
    // The && chain skips the pictures after a failed model and the flat after failed pictures, and
    // error keeps the first failure's message.
    ok = ok && addPictures(mag, error) && addFlat(mag, error);
    // endBatch runs even after a failure, folders before registry. The save error is reported only
    // when everything else succeeded, so it never replaces an earlier message.
    const bool saved = mag.folders().endBatch() && mag.registry().endBatch();
    if (ok && !saved)
        error = "cannot save the library files";
    return ok && saved;
}
