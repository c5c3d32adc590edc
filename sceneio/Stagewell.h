#pragma once

#include "sceneio/NameServiceUtil.h"
#include "sceneio/ParseSceneUtil.h"
#include "sceneio/SaveSceneUtil.h"
#include "sceneio/Singleton.h"

#include "platform/corelane/IEntity.h"
#include "platform/tessel/BakeEntityDesc.h"
#include "platform/tessel/HouseSceneInfo.h"
#include "platform/tessel/MaterialStruct.h"
#include "platform/tessel/SceneNodeInfo.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessel {
class SerializeScene;
class SerializeSceneDesc;
} // namespace Tessel

namespace Daz {

// The scene port: saves the running scene as a scene document plus its scene
// description, and rebuilds a scene from such a pair. It reaches the running
// scene only through the installed callbacks; it shows and logs nothing, and
// reports failure by its bool results.
class Stagewell : public Singleton<Stagewell>
{
public:
    Stagewell();
    ~Stagewell() override;

    // Installs the parse callbacks; the port owns them (a replaced object is deleted).
    void addParseSceneUtil(ParseSceneUtil* util);
    // Installs the save callbacks; the port owns them (a replaced object is deleted).
    void addSaveSceneUtil(SaveSceneUtil* util);
    // Installs the name service; it stays the caller's.
    void addNameServiceUtil(NameServiceUtil* util);

    // Rebuilds the scene stored at scenePath through the parse callbacks.
    // False when the scene does not parse, names no description, the
    // description does not parse, the scene has no node list, or holds more
    // models or a node more entities than SceneLimits.h allows; then nothing
    // has been created, no scene is current and getLastError says why. A
    // node whose values cannot be placed is handed to keepUnplacedNode.
    bool parseScene(const std::string& scenePath);
    // Why the last parseScene failed.
    const std::string& getLastError() const { return mLastError; }

    // Saves the running scene, the unplaced nodes after the others as they
    // were read. Empty paths mean the current scene's paths
    // (false when no scene is current); both paths come back as used. With
    // useGiven false the description keeps the properties it already stores.
    // False when either document cannot be read or written; the previous
    // files and the current scene stay as they were until both are written.
    bool saveScene(bool useGiven, const std::map<std::string, std::string>& properties,
                   std::string& scenePath, std::string& descPath);

    // The current description's properties; false when no scene is current.
    bool getSceneProperties(std::map<std::string, std::string>& properties);

    // Name-service forwarders; empty without a name service.
    std::string getMeshDesc(const std::string& name);
    std::string get2DFileDesc(const std::string& name);
    std::string getBakedMeshFromMesh(const std::string& name);
    std::string getMeshFromBakedMesh(const std::string& name);

protected:
    yake::graphics::ISceneNode* createSceneNode(const std::string& name, const yake::math::Vector3& position,
                                                const yake::math::Quaternion& orientation);
    yake::graphics::IEntity* createEntity(const std::string& meshName, bool baked);
    void createHouse(const Tessel::HouseSceneInfo& house);
    std::vector<yake::graphics::ISceneNode*> getAllSceneNodes();
    bool getHouse(Tessel::HouseSceneInfo& house);

    // One node record of node; entity bake ids are taken from counter, which
    // goes up for every entity. Baked entities are described to desc.
    void fillSceneNodeInfo(yake::graphics::ISceneNode* node, Tessel::SceneNodeInfo& info, int& counter,
                           Tessel::SerializeSceneDesc& desc);
    // Adds the baked-entity record of entity to desc, with one material
    // record per material of the source mesh's description.
    void fillMeshInfoToSceneDesc(Tessel::SerializeSceneDesc& desc, yake::graphics::IEntity* entity, int id);
    // The light map of the first sub-entity whose baked material was made from
    // material; subMaterial gets that sub-entity's material name (when none
    // matches: the last one walked's, and the light map is empty).
    yake::graphics::LightMapInfo getLightMap(yake::graphics::IEntity* entity, const std::string& material,
                                             std::string& subMaterial);
    // The first material record lighting sub-entity index; null when none.
    static const Tessel::BakeEntityDesc::MaterialDesc* getSubEntMatDesc(const Tessel::BakeEntityDesc& desc,
                                                                       std::size_t index);
    // Baked-entity records by id; the first record of an id wins.
    using BakeEntityIndex = std::unordered_map<int, const Tessel::BakeEntityDesc*>;
    static BakeEntityIndex indexBakeEntities(const std::vector<Tessel::BakeEntityDesc>& list);
    // The first baked-entity record of that id; null when none.
    static const Tessel::BakeEntityDesc* getBakeEntityDesc(const BakeEntityIndex& index, int id);

private:
    // Forgets the current scene (after a failed open) and says why.
    bool fail(const std::string& reason);
    // The materials of a mesh description file, read once per save; false
    // when the file does not parse or holds no mesh information.
    bool meshMaterials(const std::string& file, std::vector<Tessel::MaterialStruct>& materials);

    std::unique_ptr<Tessel::SerializeScene> mScene;
    std::unique_ptr<Tessel::SerializeSceneDesc> mSceneDesc;
    std::unique_ptr<ParseSceneUtil> mParseUtil;
    std::unique_ptr<SaveSceneUtil> mSaveUtil;
    NameServiceUtil* mNameService = nullptr;
    // Mesh descriptions read during the current save (a scene holds many
    // copies of one model).
    std::map<std::string, std::pair<bool, std::vector<Tessel::MaterialStruct>>> mMeshDescCache;
    // Bake ids the unplaced nodes keep during a save: the others' skip them.
    std::set<int> mKeptBakeIds;
    std::string mLastError;
};

} // namespace Daz

// The one registration slot lives in the scene-port library.
extern template class Daz::Singleton<Daz::Stagewell>;
