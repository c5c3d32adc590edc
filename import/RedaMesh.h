#pragma once

#include "import/FileCopier.h"
#include "import/NamePair.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessel {
class SerializeMeshDesc;
class SerializeRenderDesc;
} // namespace Tessel

namespace Reda {

class NameLookup;
struct TextureCopy;

// Imports a model: lists the files and names its mesh and material script
// involve, then writes them under the new names the caller gives, copies
// the textures and fills the model's mesh and render descriptions.
//
// Order of use: getNames; fill in new names and paths (and each texture's
// path); convertMesh; addRenderDesc; properties; doCopy for further files; save.
class RedaMesh {
public:
    RedaMesh(const std::string& meshFile, const std::string& materialFile, const std::string& meshFolder,
             const std::string& materialFolder, const std::string& meshDescPath);
    ~RedaMesh();

    RedaMesh(const RedaMesh&) = delete;
    RedaMesh& operator=(const RedaMesh&) = delete;

    // Empties `pairs` and lists the mesh, the script, the mesh's materials
    // and their textures. False only when the mesh file exists but cannot
    // be read.
    bool getNames(std::vector<NamePair>& pairs);

    // Writes the mesh and the script with the new names, copies the textures
    // and records the materials in the mesh description. Nothing is put in
    // place unless all of it succeeds. A texture whose source is missing is
    // still named in the script. False when the mesh is missing or
    // unreadable, a submesh material has no new name, the script cannot be
    // read, a target is its own source, or an existing texture could not be
    // copied (see getLastError and getCopyResults).
    bool convertMesh(const std::vector<NamePair>& pairs);

    // Opens the render description at `path` and records it in the mesh description.
    void addRenderDesc(const std::string& name, const std::string& path);
    void addMeshProperty(const std::string& key, const std::string& value);
    // Ignored until addRenderDesc has been called.
    void addRenderProperty(const std::string& key, const std::string& value);

    // Copies each pair's file that exists to its new path and name.
    std::vector<CopyResult> doCopy(const std::vector<NamePair>& pairs);

    // Writes the render description, then the mesh description. False when
    // either cannot be written.
    bool save();

    // Why the last getNames, convertMesh or save failed ("" after a success).
    const std::string& getLastError() const { return mLastError; }
    // What became of every texture copy of the last convertMesh.
    const std::vector<CopyResult>& getCopyResults() const { return mCopyResults; }

protected:
    // Prepare the copies of a texture, of its frames 0..n-1, or of its six
    // faces, from every pair of that name; false when one failed.
    bool textureCopy(FileCopier& copier, const NameLookup& names, const std::string& oldName,
                     const std::string& newName);
    bool animTextureCopy(FileCopier& copier, const NameLookup& names, const std::string& oldName,
                         const std::string& newName, int frames);
    bool cubicTextureCopy(FileCopier& copier, const NameLookup& names, const std::string& oldName,
                          const std::string& newName);

private:
    bool stageCopies(FileCopier& copier, const NameLookup& names, const TextureCopy& copy);
    bool fail(const std::string& error);

    std::string mMeshFile;
    std::string mMaterialFile;
    std::string mMeshFolder;
    std::string mMaterialFolder;
    std::unique_ptr<Tessel::SerializeMeshDesc> mMeshDesc;
    std::unique_ptr<Tessel::SerializeRenderDesc> mRenderDesc;
    std::string mLastError;
    std::vector<CopyResult> mCopyResults;
};

} // namespace Reda
