#pragma once

#include "bus/MessageData.h"
#include "platform/corelane/Quaternion.h"
#include "platform/corelane/Vector3.h"
#include "house3d/scene/I3DHouseMag.h"
#include "scene3d/ModelRecord.h"
#include "scene3d/physics/IPhysicsEngineMag.h"
#include "sceneio/UnplacedNode.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace yake {
namespace base { class Library; }
namespace graphics {
class ICamera;
class IEntity;
class IGraphicsSystem;
class ILight;
class ISceneNode;
class IViewport;
class IWorld;
} // namespace graphics
} // namespace yake
namespace Tessel { struct HouseSceneInfo; }
namespace HOUSE3D { class IHouseMeshBackend; }
class PlanModel;

class IViewWindow;
class MissingEntity;
namespace bake { class EntParam; }

// How the graphics side starts: the plug-in to load, the creator to take
// from the registry (empty: the default), the world's mode and, without a
// view window, the size to render at.
struct GraphicsStart
{
    std::string plugin = "WrapOgre";
    std::string system;
    std::string mode = "window";
    int width = 1000;
    int height = 659;
};

// The content of the 3D scene: the graphics world with its camera, viewport
// and lights, and the registry of every model and house part under a unique
// node name and a model id. Ids are never reused within a run. UI thread only.
class I3DSceneDraw
{
public:
    static constexpr float kUnitsPerMetre = 62.5f;

    I3DSceneDraw();
    virtual ~I3DSceneDraw();

    I3DSceneDraw(const I3DSceneDraw&) = delete;
    I3DSceneDraw& operator=(const I3DSceneDraw&) = delete;

    void setGraphicsStart(const GraphicsStart& start) { start_ = start; }
    // Starts the graphics side for the view window (null: no window, as
    // setGraphicsStart says); false (logged) when no world could be made.
    bool initGraphics(IViewWindow* view);
    bool graphicsStarted() const { return static_cast<bool>(world_); }
    // Ends the graphics side before the view window goes: the scene is
    // cleared and the world destroyed.
    void releaseGraphics();

    void registerMessages();
    int onCollectionRequest(MessagePtr message);
    int onUpdateBaked(MessagePtr message);

    // Camera.
    void updateCameraRatio();
    void updateView(yake::graphics::ICamera* camera);
    void turnCamera(float a, float b);
    void panCamera(float dx, float dy);
    void moveCameraRelative(const yake::math::Vector3& v);
    void setCameraPosition(const yake::math::Vector3& v);
    // Renders one frame; false without a render target.
    bool renderFrame();

    // Names.
    bool reserveName(const std::string& name);
    std::string makeUniqueName(const std::string& base);

    // Models.
    int createModelFromResource(const std::string& resourceName);
    yake::graphics::ISceneNode* createModelNode(const yake::math::Vector3& position, const std::string& name,
                                                const yake::math::Quaternion& orientation);
    // An entity of the mesh from the world; while a scene loads, a mesh that
    // cannot be made gives a stand-in (see MissingEntity).
    yake::graphics::IEntity* createSceneEntity(const std::string& meshName, bool baked);
    bool registerEntity(yake::graphics::ISceneNode* node, yake::graphics::IEntity* entity);
    // A stored node that cannot be placed: logged, and kept (until the scene
    // is cleared) so that saving writes it back as it was read.
    void keepUnplacedNode(const Daz::UnplacedNode& node, const std::string& reason);
    const std::vector<Daz::UnplacedNode>& unplacedNodes() const { return unplaced_; }
    yake::graphics::ISceneNode* createAuxiliaryNode(const yake::math::Vector3& position);
    void removeModel(int id);
    void removeModels();
    void clearScene();

    void collectModelNodes(std::vector<yake::graphics::ISceneNode*>& out);
    void collectHouseNodes(std::vector<yake::graphics::ISceneNode*>& out);
    void listModelIds(std::map<std::string, int>& models, std::map<std::string, int>& houseParts) const;
    yake::graphics::IEntity* getModelEntity(int id) const;
    yake::graphics::ISceneNode* getModelNode(int id) const;
    int getModelId(yake::graphics::IEntity* entity) const;
    const ModelRecord* getModelRecord(yake::graphics::IEntity* entity) const;

    void setModelPosition(int id, const yake::math::Vector3& position);
    void getModelPosition(int id, yake::math::Vector3& position) const;
    void setModelOrientation(int id, const yake::math::Quaternion& orientation);
    void getModelOrientation(int id, yake::math::Quaternion& orientation) const;
    void rotateModel(int id, const yake::math::Quaternion& rotation);
    yake::math::Quaternion rotateNode(yake::graphics::ISceneNode* node, bool vertical, float degrees);
    float getModelScale(int id) const;
    void scaleModel(int id, float factor);
    void setModelBottomHeight(int id, float height);
    bool getModelBottomHeight(int id, float& height) const;
    bool getEntitiesBounds(yake::math::Vector3& min, yake::math::Vector3& max) const;
    void setHighlight(int id, bool on);
    void setModelCastShadows(int id, bool on);
    void setModelStatic(int id, bool isStatic);
    bool isModelStatic(yake::graphics::IEntity* entity) const;
    void setModelDisplayFlag(int id, bool on);

    // Picking, dragging and collision markers. x and y are client pixels of
    // the 3D view.
    // The nearest visible, not static node under the cursor (house parts
    // included); its model id or -1. Sets the grab offsets for the drags.
    int pickModel(int x, int y);
    // The same with static models included.
    int pickEntity(int x, int y);
    // Moves the model (8888: the one being placed) with the cursor over the
    // floor plane or, vertical, up and down; a cursor whose plane point is
    // not ahead of the camera leaves it where it is.
    void dragModelUnderCursor(int id, int x, int y, bool vertical);
    void syncCollisionObjects();
    // Collision query and markers for a moved model, then its blob shadow.
    void afterModelMoved(yake::graphics::ISceneNode* node);
    void showCollisionMarkers(const std::vector<yake::math::Vector3>& points, bool show);
    const std::vector<yake::graphics::ISceneNode*>& collisionMarkers() const { return markers_; }
    // The contacts of the last afterModelMoved that named the moved node.
    int lastContactCount() const { return static_cast<int>(lastContacts_.size()); }
    const std::vector<CollisionContact>& lastContacts() const { return lastContacts_; }
    // A model moved, turned or scaled by another designer: the last move's
    // contacts with it no longer hold, so they go with their markers.
    void dropContactsOf(int id);
    // The blob shadow: placed under a moved node, hidden at the end of a press.
    void setShadowHooks(std::function<void(yake::graphics::ISceneNode*)> update, std::function<void()> hide)
    {
        shadowUpdate_ = std::move(update);
        shadowHide_ = std::move(hide);
    }
    void hideShadow() { if (shadowHide_) shadowHide_(); }
    yake::math::Vector3 horizontalGrabOffset() const { return grabOffsetH_; }
    yake::math::Vector3 verticalGrabOffset() const { return grabOffsetV_; }
    float pickDistance() const { return pickDistance_; }

    // The house. Built from the plan or from a scene's description, its
    // parts are registered as models. Without a graphics world a loaded
    // description is only kept for saving.
    void buildHouseFromPlan(const PlanModel& plan);
    void buildHouseFromScene(const Tessel::HouseSceneInfo& house);
    // False when the lists differ in length (nothing is registered then).
    bool registerHouseParts(const std::vector<yake::graphics::ISceneNode*>& nodes,
                            const std::vector<yake::graphics::IEntity*>& entities);
    void removeHouseParts();
    bool getHouse(Tessel::HouseSceneInfo& house) const;
    bool hasHouse() const;
    std::string getHouseName();
    bool isHouseEntity(const yake::graphics::ISceneNode* node) const { return house_.isHouseEntity(node); }
    I3DHouseMag& house() { return house_; }
    // The picture of the part registered under the node name (a download arrived).
    void setTextureByName(const std::string& nodeName, const std::string& texture);
    // A house part's texture tile and offsets in metres, rotation in degrees.
    bool getPartTextureTransform(const yake::graphics::ISceneNode* node, float& width, float& height,
                                 float& rotation, float& u, float& v) const;
    void setPartTextureTransform(yake::graphics::ISceneNode* node, float width, float height, float rotation,
                                 float u, float v);
    // Wall cutting with the cursor in view pixels.
    void beginWallCut(float x, float y);
    void dragWallCut(float x, float y);
    void finishWallCut();
    bool isHousePart(int id) const { return house_.isHouseEntity(getModelNode(id)); }
    float getReflectionFactor() const { return house_.reflectionFactor(); }
    void setReflectionFactor(float factor) { house_.setReflectionFactor(factor); }

    std::shared_ptr<yake::graphics::IWorld> getWorld() const { return world_; }
    yake::graphics::ICamera* getCamera() const { return camera_; }
    // The point light that follows the camera; null before graphics start.
    yake::graphics::ILight* getCameraLight() const { return cameraLight_; }
    yake::graphics::IViewport* getViewport() const { return viewport_; }
    yake::graphics::ISceneNode* getCurrentNode() const { return currentNode_; }
    yake::graphics::IEntity* getCurrentEntity() const { return currentEntity_; }
    const std::vector<yake::graphics::IEntity*>& registeredEntities() const { return entities_; }
    bool isStandIn(const yake::graphics::IEntity* entity) const;
    int nextModelId() const { return nextId_; }
    // The collision objects, those of models made since the last question included.
    IPhysicsEngineMag& physics()
    {
        addPendingCollisionObjects();
        return physics_;
    }
    IViewWindow* viewWindow() const { return view_; }
    // A value of the light settings' section "Setting"; empty when absent.
    std::string lightSetting(const std::string& key) const;

private:
    // The model of a baked record changes to its rebuilt mesh (same node, id
    // and record); the record's entity is cleared.
    void swapToBakedMesh(bake::EntParam& record);
    // A model's lookups by id, entity and name go, and it stops being current;
    // its lists, collision object and engine node are the caller's.
    void forgetModel(int id, yake::graphics::ISceneNode* node, yake::graphics::IEntity* entity);
    // The last move's contacts with the named model go, and their markers.
    void dropContactsOf(const std::string& name);
    void readLightSettings();
    int pick(int x, int y, bool includeStatic);
    // The collision world's shape type of a node name (0: no object), for the house's judgement of hits.
    HOUSE3D::HousePartTable::ShapeTypeOf collisionShapeTypes();
    // The camera ray through the client point; false without a camera.
    bool cameraRay(int x, int y, yake::math::Vector3& origin, yake::math::Vector3& direction) const;
    void startLights();
    // The node's collision object of that shape type.
    void addToCollision(yake::graphics::ISceneNode* node, int shapeType);
    // Models made by name stand at the origin until they are placed: their
    // collision objects enter the world, at their models' poses, when it is
    // next asked. (All at one spot, the broadphase would pair each with all.)
    void addPendingCollisionObjects();
    // removeModel; for the whole scene, the caller takes out every collision
    // object and empties the entity lists itself.
    void removeModel(int id, bool wholeScene);
    // Destroys the node and the entities it carries (stand-ins included).
    void destroyNodeWithEntities(yake::graphics::ISceneNode* node);

    GraphicsStart start_;
    std::unordered_map<yake::graphics::IEntity*, ModelRecord> records_;
    std::unordered_map<yake::graphics::IEntity*, int> idByEntity_;
    std::unordered_map<int, yake::graphics::IEntity*> entityById_;
    int nextId_ = 0;
    std::unordered_map<std::string, yake::graphics::ISceneNode*> nodeByName_;
    std::list<yake::graphics::ISceneNode*> auxiliaryNodes_;
    IViewWindow* view_ = nullptr;
    yake::graphics::ICamera* camera_ = nullptr;
    yake::graphics::IViewport* viewport_ = nullptr;
    // Declared before the system and the world: the plug-in's code goes last.
    std::shared_ptr<yake::base::Library> library_;
    std::shared_ptr<yake::graphics::IGraphicsSystem> system_;
    yake::graphics::ISceneNode* currentNode_ = nullptr;
    yake::graphics::IEntity* currentEntity_ = nullptr;
    std::unordered_map<std::string, int> nameCounters_;
    std::unordered_set<std::string> reservedNames_;
    yake::graphics::ISceneNode* cameraLightNode_ = nullptr;
    yake::math::Vector3 grabOffsetH_, grabOffsetV_;
    float pickDistance_ = 0;
    float unitsPerMetre_ = kUnitsPerMetre;
    yake::graphics::ILight* cameraLight_ = nullptr;
    std::shared_ptr<yake::graphics::IWorld> world_;
    std::map<std::string, std::string> lightSettings_;
    std::vector<yake::graphics::IEntity*> entities_;
    std::vector<yake::graphics::IEntity*> staticModels_;
    // Stand-ins by address: a scene of many missing meshes asks and removes
    // them once per node.
    std::unordered_map<const yake::graphics::IEntity*, std::unique_ptr<MissingEntity>> standIns_;
    std::vector<Daz::UnplacedNode> unplaced_;
    IPhysicsEngineMag physics_;
    // Models (by id, so in the order made) whose collision objects wait to enter the world.
    std::map<int, yake::graphics::ISceneNode*> pendingCollision_;
    std::unique_ptr<HOUSE3D::IHouseMeshBackend> houseBackend_;
    I3DHouseMag house_;
    // A scene's house description kept while there is no world to build it in.
    std::unique_ptr<Tessel::HouseSceneInfo> keptHouse_;
    std::vector<yake::graphics::ISceneNode*> markers_;
    std::vector<CollisionContact> lastContacts_;
    std::function<void(yake::graphics::ISceneNode*)> shadowUpdate_;
    std::function<void()> shadowHide_;
};
