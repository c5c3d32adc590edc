/*
 * Imports a model in two passes. getNames reads the submesh material names through MeshFile and
 * the script's textures through MaterialScript to build the pair list. convertMesh then looks up
 * the caller's new names through NameLookup and stages the renamed mesh, the rewritten script and
 * every texture copy in one FileCopier, committing only after all of them were staged. Every
 * failing step goes through fail, which records mLastError and returns false. The mesh description
 * is opened at construction, the render description only by addRenderDesc.
 */
#include "import/RedaMesh.h"

#include "import/MaterialScript.h"
#include "import/MeshFile.h"
#include "import/NameLookup.h"
#include "platform/tessel/SerializeMeshDesc.h"
#include "platform/tessel/SerializeRenderDesc.h"
#include "platform/win/RegularFile.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <fstream>

namespace fs = boost::filesystem;

namespace Reda {

namespace {

// Material scripts are text; far larger ones are not scripts.
constexpr std::uintmax_t kMaxScriptBytes = std::uintmax_t(64) << 20;

bool readText(const std::string& path, std::string& text, std::string& why)
{
    // Passes kMaxScriptBytes, 64 << 20 = 67,108,864 bytes, to readWholeFile as the size limit.
    return win::readWholeFile(path, text, why, kMaxScriptBytes);
}

bool writeText(const std::string& path, const std::string& text)
{
    // Binary mode writes the text byte for byte with no line-end translation, and trunc drops any
    // earlier content; because the stream is checked after the flush, a failure to open, write or
    // flush makes this return false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

bool fileExists(const std::string& path)
{
    // The error_code overload keeps a path that cannot be examined from throwing; such a path
    // counts as missing.
    boost::system::error_code ec;
    return fs::exists(path, ec);
}

} // namespace

RedaMesh::RedaMesh(const std::string& meshFile, const std::string& materialFile, const std::string& meshFolder,
                   const std::string& materialFolder, const std::string& meshDescPath)
    : mMeshFile(meshFile)
    , mMaterialFile(materialFile)
    , mMeshFolder(meshFolder)
    , mMaterialFolder(materialFolder)
    , mMeshDesc(new Tessel::SerializeMeshDesc(meshDescPath))
{
    mMeshDesc->parse(); // a new description does not exist yet
}

RedaMesh::~RedaMesh() = default;

bool RedaMesh::fail(const std::string& error)
{
    mLastError = error;
    return false;
}

bool RedaMesh::getNames(std::vector<NamePair>& pairs)
{
    mLastError.clear();
    pairs.clear();
    pairs.push_back(makeNamePair(mMeshFile, "Mesh", mMeshFolder, "File"));
    pairs.push_back(makeNamePair(mMaterialFile, "MaterialFile", mMaterialFolder, "File"));

    // The corrected folder is stored back into mMeshFolder, so later calls build their paths from
    // it.
    mMeshFolder = FileCopier::correctPath(mMeshFolder);
    const std::string meshPath = mMeshFolder + mMeshFile;
    // A missing mesh is not an error: the list then holds only the mesh and script pairs, and
    // getLastError stays empty.
    if (!fileExists(meshPath))
        return true;
    std::vector<std::string> materials;
    std::string error;
    if (!MeshFile::readMaterialNames(meshPath, materials, error))
        return fail(error);
    // Submeshes that share a material give it one pair: the names {A, B, A} add the pairs A and B.
    for (const std::string& name : materials) {
        const bool listed = std::any_of(pairs.begin(), pairs.end(), [&](const NamePair& p) {
            return p.type == "Material" && p.name == name;
        });
        if (!listed)
            pairs.push_back(makeNamePair(name, "Material", "", "Name"));
    }

    if (!mMaterialFile.empty()) {
        mMaterialFolder = FileCopier::correctPath(mMaterialFolder);
        std::string text, why;
        // A script that cannot be read adds no texture pairs but does not fail the listing.
        if (readText(mMaterialFolder + mMaterialFile, text, why))
            MaterialScript(text).listTextures(pairs);
    }
    return true;
}

bool RedaMesh::convertMesh(const std::vector<NamePair>& pairs)
{
    mLastError.clear();
    mCopyResults.clear();
    const NameLookup names(pairs);

    mMeshFolder = FileCopier::correctPath(mMeshFolder);
    const std::string meshSource = mMeshFolder + mMeshFile;
    if (!fileExists(meshSource))
        return fail("no mesh file " + meshSource);
    std::vector<std::string> oldMaterials;
    std::string error;
    // The mesh is read again rather than relying on the pairs, because writeRenamed needs one name
    // per submesh in submesh order.
    if (!MeshFile::readMaterialNames(meshSource, oldMaterials, error))
        return fail(error);
    std::vector<std::string> newMaterials;
    // Shared materials map to the same new name: old {A, B, A} with A renamed X and B renamed Y
    // gives {X, Y, X}. The first unmapped name stops the conversion.
    for (const std::string& old : oldMaterials) {
        const std::string renamed = names.getNewMatName(old);
        if (renamed.empty())
            return fail("no new name for the material " + old);
        newMaterials.push_back(renamed);
    }

    const std::string meshTarget = FileCopier::correctPath(names.getNewMeshFile()) + names.getNewMeshName();
    const std::string scriptSource = FileCopier::correctPath(names.getOldMaterialPath()) + mMaterialFile;
    const std::string scriptTarget = FileCopier::correctPath(names.getNewMaterialPath()) + names.getNewMaterialFile();
    // Both overwrite checks run before the script is read or anything is staged, so a refused
    // target leaves every file untouched.
    if (FileCopier::sameFile(meshSource, meshTarget))
        return fail("the new mesh would overwrite its source " + meshSource);
    if (FileCopier::sameFile(scriptSource, scriptTarget))
        return fail("the new script would overwrite its source " + scriptSource);

    std::string oldScript, why;
    if (mMaterialFile.empty())
        return fail("no material script");
    if (!readText(scriptSource, oldScript, why))
        return fail("cannot read the material script: " + why);
    if (!MaterialScript::bracesPairUp(oldScript, why))
        return fail(scriptSource + ": " + why);
    const ScriptRewrite rewrite = MaterialScript(oldScript).exportFile(names, names.getNewMaterialFile());
    if (rewrite.materials.empty())
        return fail(scriptSource + ": the script holds none of the mesh's materials");

    // Everything is prepared beside its target and put in place only at the end.
    FileCopier copier;
    // The first texture that fails to stage returns before commit, and stageCopies has already put
    // the reason in mLastError.
    for (const TextureCopy& copy : rewrite.copies) {
        bool staged = false;
        if (copy.kind == TextureCopy::Frames)
            staged = animTextureCopy(copier, names, copy.oldName, copy.newName, copy.frames);
        else if (copy.kind == TextureCopy::Faces)
            staged = cubicTextureCopy(copier, names, copy.oldName, copy.newName);
        else
            staged = textureCopy(copier, names, copy.oldName, copy.newName);
        if (!staged)
            return false;
    }
    // The mesh is written to a staged file beside its target; an empty path means staging failed,
    // and `error` says why.
    const std::string meshTemp = copier.stageWritten(meshTarget, error);
    if (meshTemp.empty() || !MeshFile::writeRenamed(meshSource, newMaterials, meshTemp, error))
        return fail(error);
    const std::string scriptTemp = copier.stageWritten(scriptTarget, error);
    if (scriptTemp.empty())
        return fail(error);
    // The message names the real target, not the staged file the caller never sees.
    if (!writeText(scriptTemp, rewrite.text))
        return fail("cannot write " + scriptTarget);
    if (!copier.commit(error))
        return fail(error);

    // The materials recorded are those the rewritten script holds, not the submesh list.
    mMeshDesc->setMeshInfo(names.getNewMeshName(), names.getNewMeshName(), rewrite.materials);
    return true;
}

bool RedaMesh::stageCopies(FileCopier& copier, const NameLookup& names, const TextureCopy& copy)
{
    // Frames and faces neither create folders nor replace existing files.
    const bool single = copy.kind == TextureCopy::Single;
    // Every pair whose name matches gives one staging per file of the copy, so a texture listed
    // under two folders is staged twice. Each result, failed ones included, goes to mCopyResults.
    for (const auto& file : copy.files()) {
        for (const NamePair& p : names.pairs()) {
            if (p.name != copy.oldName)
                continue;
            CopyResult r = copier.stage(FileCopier::correctPath(p.path) + file.first,
                                        FileCopier::correctPath(p.newPath) + file.second, single, single);
            mCopyResults.push_back(r);
            if (r.outcome == CopyOutcome::Failed)
                return fail("cannot copy " + r.source + " to " + r.target + ": " + r.error);
        }
    }
    return true;
}

bool RedaMesh::textureCopy(FileCopier& copier, const NameLookup& names, const std::string& oldName,
                           const std::string& newName)
{
    // Only the names are set; kind and frames keep their defaults.
    TextureCopy c;
    c.oldName = oldName;
    c.newName = newName;
    return stageCopies(copier, names, c);
}

bool RedaMesh::animTextureCopy(FileCopier& copier, const NameLookup& names, const std::string& oldName,
                               const std::string& newName, int frames)
{
    TextureCopy c;
    c.kind = TextureCopy::Frames;
    c.oldName = oldName;
    c.newName = newName;
    c.frames = frames;
    return stageCopies(copier, names, c);
}

bool RedaMesh::cubicTextureCopy(FileCopier& copier, const NameLookup& names, const std::string& oldName,
                                const std::string& newName)
{
    TextureCopy c;
    c.kind = TextureCopy::Faces;
    c.oldName = oldName;
    c.newName = newName;
    return stageCopies(copier, names, c);
}

void RedaMesh::addRenderDesc(const std::string& name, const std::string& path)
{
    // Replaces any render description opened before.
    mRenderDesc.reset(new Tessel::SerializeRenderDesc(path));
    mRenderDesc->parse();
    mMeshDesc->setRenderPropInfo(name, path);
}

void RedaMesh::addMeshProperty(const std::string& key, const std::string& value)
{
    mMeshDesc->setProperty(key, value);
}

void RedaMesh::addRenderProperty(const std::string& key, const std::string& value)
{
    if (mRenderDesc)
        mRenderDesc->setProperty(key, value);
}

std::vector<CopyResult> RedaMesh::doCopy(const std::vector<NamePair>& pairs)
{
    // Copies at once, outside any staging, and leaves mCopyResults unchanged.
    return FileCopier::copyPairs(pairs);
}

bool RedaMesh::save()
{
    mLastError.clear();
    // A failed render save returns before the mesh description is written.
    if (mRenderDesc && !mRenderDesc->save())
        return fail(mRenderDesc->getLastError());
    if (!mMeshDesc->save())
        return fail(mMeshDesc->getLastError());
    return true;
}

} // namespace Reda
