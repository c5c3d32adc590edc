#pragma once

#include "house3d/HousePartTable.h"
#include "house3d/ReflectionSwitch.h"
#include "house3d/Vec3.h"

#include <OgreRenderTargetListener.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class PlanModel;
namespace Tessel { struct HouseSceneInfo; }
namespace Ogre {
class Camera;
class ManualObject;
class MovablePlane;
class RenderTarget;
} // namespace Ogre
namespace yake { namespace graphics {
class ICamera;
class IEntity;
class ISceneNode;
class IWorld;
} } // namespace yake::graphics

namespace HOUSE3D {
class CHouse;
class IHouseMeshBackend;
}

// The house inside the running 3D scene: builds the house from the plan or
// from a scene's house description, makes a scene node and an entity per
// mesh (both named after the mesh), and answers the 3D side's questions
// about house parts. Floors reflect the scene through a render texture;
// units turned away from the camera are hidden every frame; a rectangle
// dragged over a wall face becomes a background-wall panel.
//
// The nodes and entities it makes are handed out; the scene registers them
// as models and destroys them (before the graphics world goes), then
// tells the manager to forget them with clearHouse. UI thread only.
class I3DHouseMag : public Ogre::RenderTargetListener
{
public:
    using Nodes = std::vector<yake::graphics::ISceneNode*>;
    using Entities = std::vector<yake::graphics::IEntity*>;

    static constexpr const char* kReflectPlane = "ReflectPlane";
    static constexpr const char* kReflectTexture = "RttTex";
    static constexpr const char* kRubberBand = "0/bgwall/wireframe/0";

    I3DHouseMag();
    ~I3DHouseMag() override;
    I3DHouseMag(const I3DHouseMag&) = delete;
    I3DHouseMag& operator=(const I3DHouseMag&) = delete;

    // Where the house meshes are uploaded (borrowed; null: geometry only).
    void setMeshBackend(HOUSE3D::IHouseMeshBackend* backend) { backend_ = backend; }
    void setMainCamera(yake::graphics::ICamera* camera) { mainCamera_ = camera; }
    // The world whose engine the house's meshes live in (its GL context is
    // made current around every change to them); null: none.
    void setWorld(yake::graphics::IWorld* world) { world_ = world; }

    void createHouseFromPlan(const PlanModel& plan, yake::graphics::IWorld& world, Nodes& nodes,
                             Entities& entities);
    void createHouse(const Tessel::HouseSceneInfo& info, yake::graphics::IWorld& world, Nodes& nodes,
                     Entities& entities);
    void clearHouse();
    bool hasHouse() const { return static_cast<bool>(house_); }
    // The current house's description; false without a house.
    bool getHouse(Tessel::HouseSceneInfo& info) const;
    HOUSE3D::CHouse* house() const { return house_.get(); }

    bool isHouseEntity(const std::string& name) const { return table_.isHouseEntity(name); }
    bool isHouseEntity(const yake::graphics::ISceneNode* node) const;
    void filterVisiblePicks(const Nodes& in, Nodes& out) const;
    int getCollisionShapeType(const std::string& name) const { return table_.getCollisionShapeType(name); }
    int getCollisionShapeType(const yake::graphics::ISceneNode* node) const;
    template <class Contact>
    void filterWallContacts(std::vector<Contact>& contacts, const HOUSE3D::HousePartTable::ShapeTypeOf& shapes) const
    {
        table_.filterWallContacts(contacts, shapes);
    }
    template <class Hit>
    void resolveBackgroundWallHits(std::vector<Hit>& hits, const HOUSE3D::HousePartTable::ShapeTypeOf& shapes) const
    {
        table_.resolveBackgroundWallHits(hits, shapes);
    }

    void setPartTexture(const std::string& name, const std::string& texture);
    // A picture's height / width as a texture: the engine's texture, else the
    // picture of that name in `pictureFolder`. False, with the reason, when
    // neither can be read.
    bool pictureRatio(const std::string& picture, const std::string& pictureFolder, float& ratio, std::string& why);
    void setPartTextureTransform(const std::string& name, float width, float height, float rotation, float u,
                                 float v);
    // The part's texture file name; "" without one or for an unknown part.
    std::string getPartTextureName(const std::string& name) const;
    void getPartTextureTransform(const std::string& name, float& width, float& height, float& rotation, float& u,
                                 float& v) const;
    // The current house's name, kept for the next build from the plan;
    // without a house, the name kept.
    std::string getHouseName();
    // One baked entity: its name and the light map of its first sub-mesh
    // record (none when the record has no sub-mesh record).
    struct BakedPart {
        std::string entityName;
        bool hasSubMeshRecord = false;
        std::string lightMap;
    };
    void onUpdateBaked(const std::vector<BakedPart>& parts);
    // Lets go of the engine objects before the graphics world ends.
    void releaseEngine();

    // Reflection and culling.
    void setReflectionFactor(float factor);
    float reflectionFactor() const { return reflection_.factor(); }
    bool reflectionActive() const { return reflection_.active(); }
    // Per frame: hides the units turned away from the camera; returns how many are hidden.
    int updateVisibility(yake::graphics::ICamera* camera);
    void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override;
    // Whether the reflection was set up in this process.
    static bool reflectionSetUp();

    // Wall cutting, with the cursor as fractions of the view.
    void beginWallCut(const std::string& text, float x, float y);
    void dragWallCut(float x, float y);
    void cutWall(Nodes& nodes, Entities& entities, yake::graphics::IWorld& world);
    const std::string& pickedFaceName() const { return pickedFace_; }

    const HOUSE3D::HousePartTable& table() const { return table_; }

    // Visibility switches (first set by the scene content).
    void setShowInteriorWalls(bool on) { table_.showInteriorWalls = on; }
    void setKeepExteriorWalls(bool on) { table_.keepExteriorWalls = on; }
    void setKeepFloorsAndCeilings(bool on) { table_.keepFloorsAndCeilings = on; }
    bool showInteriorWalls() const { return table_.showInteriorWalls; }
    bool keepExteriorWalls() const { return table_.keepExteriorWalls; }
    bool keepFloorsAndCeilings() const { return table_.keepFloorsAndCeilings; }

    std::string houseName;

private:
    struct EngineParts {
        yake::graphics::ISceneNode* node = nullptr;
        yake::graphics::IEntity* entity = nullptr;
        int pickId = -1;
        bool shown = true; // what the node was last told
    };
    static void show(EngineParts& part, bool visible);
    // Each room's floor and ceiling parts, for the reflection's render.
    void collectRoomParts();
    void forget();
    void registerHouse(yake::graphics::IWorld& world, Nodes& nodes, Entities& entities);
    void makePart(yake::graphics::IWorld& world, const std::string& name, HOUSE3D::CMesh& mesh, Nodes& nodes,
                  Entities& entities);
    void afterBuild(yake::graphics::IWorld& world);
    void failedBuild(yake::graphics::IWorld& world, Nodes& nodes, Entities& entities, const std::string& reason);
    void setUpReflection(yake::graphics::IWorld& world);
    // The reflection camera takes the main camera's orientation, then its position.
    void followMainCamera();
    void applyFloorRule(HOUSE3D::FloorReflectionRule rule, const std::string& floorName);
    void applyFloorRuleToAll(HOUSE3D::FloorReflectionRule rule);
    void showAllParts();
    void removeRubberBand();
    bool rayOnPickedPlane(float x, float y, HOUSE3D::Vec3& at, const char* failure) const;

    // Runs the work in the engine's context of the world, when there is one.
    void inEngine(const std::function<void()>& work);
    // The engine meshes and materials of the registered parts removed in one go.
    void removeEngineMeshes();
    // The reflection is rendered only while a floor shows it.
    void renderReflectionOnlyWhenShown();
    void createHouseFromPlanNow(const PlanModel& plan, yake::graphics::IWorld& world, Nodes& nodes,
                                Entities& entities);
    void createHouseNow(const Tessel::HouseSceneInfo& info, yake::graphics::IWorld& world, Nodes& nodes,
                        Entities& entities);
    void setPartTextureNow(const std::string& name, const std::string& texture);
    void setReflectionFactorNow(float factor);
    void beginWallCutNow(float x, float y);
    void dragWallCutNow(float x, float y);
    void cutWallNow(Nodes& nodes, Entities& entities, yake::graphics::IWorld& world);
    void releaseEngineNow();

    yake::graphics::IWorld* world_ = nullptr;
    std::string pickedFace_;
    std::string rubberBandName_;
    Ogre::ManualObject* rubberBand_ = nullptr;
    HOUSE3D::Vec3 corner1_, corner2_;
    bool firstDrag_ = false;
    bool dragged_ = false;
    bool wireMaterial_ = false;
    yake::graphics::ICamera* mainCamera_ = nullptr;
    HOUSE3D::IHouseMeshBackend* backend_ = nullptr;
    std::unique_ptr<HOUSE3D::CHouse> house_;
    HOUSE3D::HousePartTable table_;
    // The engine parts in registration order (walked every frame), and
    // their places by name.
    std::vector<EngineParts> engineParts_;
    std::map<std::string, std::size_t> engine_;
    // Places of each room's floor and ceiling parts (-1: none).
    std::vector<std::pair<long, long>> roomParts_;
    Ogre::RenderTarget* reflectionTarget_ = nullptr;
    // Floors whose reflection unit carries the reflection texture.
    std::set<std::string> reflectingFloors_;
    Ogre::Camera* reflectionCamera_ = nullptr;
    yake::graphics::ICamera* reflectionView_ = nullptr;
    std::unique_ptr<Ogre::MovablePlane> reflectionPlane_;
    HOUSE3D::ReflectionSwitch reflection_;
};
