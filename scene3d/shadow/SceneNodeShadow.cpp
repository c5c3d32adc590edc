/*
 * Keeps one flat quad under the node passed to the scene's shadow hook, and hides it when
 * interaction::shadowHidden says so for the bottom of that node's world box. attach installs
 * update and hide as the scene's hooks, and detach removes them and forgets the quad. On first
 * use, update builds the manual object and its auxiliary node inside the engine's context; after
 * that it rewrites the four vertices in place. It then records the corners and shows the quad.
 * update and hide first drop the quad and its node when the scene's world is no longer the one
 * they were made in.
 */
#include "scene3d/shadow/SceneNodeShadow.h"

#include "config/ConfigFile.h"
#include "config/ConfigManager.h"
#include "config/ConfigSection.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/corelane/StringUtil.h"
#include "platform/corelane/logger.h"
#include "scene3d/I3DSceneDraw.h"
#include "scene3d/interaction/InteractionMath.h"

#include <OgreManualObject.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cmath>

namespace {

// Reports engine exceptions met while building or rewriting the quad, at error level on the
// Graphics channel.
void logShadow(const std::string& text)
{
    yake::logging::logger::instance().log(yake::logging::level_error, "Graphics", text);
}

// Writes the four vertices that shadowQuad gives for lo and hi, each with an upward normal, and
// joins them as one quad in order 0, 1, 2, 3. The caller must already have opened a section with
// begin or beginUpdate.
void addQuad(Ogre::ManualObject& quad, const yake::math::Vector3& lo, const yake::math::Vector3& hi)
{
    for (const interaction::ShadowVertex& v : interaction::shadowQuad(lo, hi)) {
        quad.position(v.position.x, v.position.y, v.position.z);
        quad.normal(0, 1, 0);
        quad.textureCoord(v.u, v.v);
    }
    quad.quad(0, 1, 2, 3);
}

} // namespace

SceneNodeShadow::~SceneNodeShadow()
{
    // Clears the scene's hooks, since both lambdas capture this and would otherwise call into a
    // destroyed object.
    detach();
}

void SceneNodeShadow::attach(I3DSceneDraw& scene)
{
    // Detaching first clears the hooks of any scene attached before, so at most one scene calls
    // back into this object.
    detach();
    scene_ = &scene;
    scene_->setShadowHooks([this](yake::graphics::ISceneNode* node) { update(node); }, [this] { hide(); });
}

void SceneNodeShadow::detach()
{
    if (scene_)
        scene_->setShadowHooks(nullptr, nullptr);
    // Only the pointers are dropped and nothing is destroyed here. A later build in the same world
    // destroys the leftover manual object through its fixed name.
    scene_ = nullptr;
    quad_ = nullptr;
    shadowNode_ = nullptr;
    world_.reset();
}

void SceneNodeShadow::readConfiguration()
{
    // Runs only when the quad is first built, so a changed configuration takes effect only after
    // the quad is forgotten.
    ConfigManager* config = ConfigManager::getInstance();
    if (!config)
        return;
    std::vector<ConfigFile*> files = config->getConfigs("ShadowFalg");
    if (files.empty())
        return;
    // Only the first file of that name and its Setting section are read. A missing manager, file
    // or section keeps the current distance and material.
    const ConfigSection* section = static_cast<const ConfigFile*>(files.front())->getSection("Setting");
    if (!section)
        return;
    // The current distance goes in as parseReal's second argument, and a non-finite result leaves
    // it unchanged.
    const float distance = yake::StringUtil::parseReal(section->getValue("ShowDistacne"), showDistance_);
    if (std::isfinite(distance))
        showDistance_ = distance;
    // An empty Material value keeps the material already in use.
    const std::string material = section->getValue("Material");
    if (!material.empty())
        material_ = material;
}

void SceneNodeShadow::forgetStaleQuad()
{
    // No scene counts as a null world, so the quad is also forgotten after a detach-less loss of
    // the scene's world.
    auto world = scene_ ? scene_->getWorld() : nullptr;
    // An expired weak pointer locks to null, so a destroyed world never equals a new one, and the
    // quad and node made in it are dropped without being touched.
    if (world_.lock() != world) {
        quad_ = nullptr;
        shadowNode_ = nullptr;
        world_ = world;
    }
}

void SceneNodeShadow::update(yake::graphics::ISceneNode* node)
{
    forgetStaleQuad();
    if (!scene_ || !node || !node->getEngineNode())
        return;
    Ogre::SceneNode* engineNode = node->getEngineNode();
    // The engine updates world bounds only when it renders: bring the box to
    // the move just made.
    engineNode->_update(true, false);
    const Ogre::AxisAlignedBox box = engineNode->_getWorldAABB();
    // An empty or infinite box leaves the quad as it was.
    if (!box.isFinite())
        return;
    const Ogre::Vector3 lo = box.getMinimum(), hi = box.getMaximum();
    // hide copes with having no quad yet.
    if (interaction::shadowHidden(showDistance_, lo.y)) {
        hide();
        return;
    }
    const yake::math::Vector3 boxMin(lo.x, lo.y, lo.z), boxMax(hi.x, hi.y, hi.z);
    auto world = scene_->getWorld();
    Ogre::SceneManager* manager = world ? world->getEngineSceneManager() : nullptr;
    // Without a scene manager nothing can be built, so the quad keeps its last state.
    if (!manager)
        return;
    bool placed = false;
    // The quad's buffers are the engine's: written in its GL context, whatever
    // other window's context is current.
    world->runInEngineContext([&] {
        try {
            if (!quad_) {
                shadowNode_ = scene_->createAuxiliaryNode(yake::math::Vector3(0, 0, 0));
                if (!shadowNode_ || !shadowNode_->getEngineNode())
                    return;
                // Removes a manual object of this fixed name left from an earlier build, so the
                // name can be used again.
                if (manager->hasManualObject("SceneNodeShadowObj"))
                    manager->destroyManualObject("SceneNodeShadowObj");
                quad_ = manager->createManualObject("SceneNodeShadowObj");
                // The configuration is read just before begin, which needs the material name.
                readConfiguration();
                quad_->begin(material_, Ogre::RenderOperation::OT_TRIANGLE_LIST);
                addQuad(*quad_, boxMin, boxMax);
                quad_->end();
                shadowNode_->getEngineNode()->attachObject(quad_);
            } else {
                // Section 0 is refilled in place with the new corners and keeps its material.
                quad_->beginUpdate(0);
                addQuad(*quad_, boxMin, boxMax);
                quad_->end();
            }
            // placed stays false if the node could not be made or the engine threw, and then the
            // corners and visibility below are left alone.
            placed = true;
        } catch (const Ogre::Exception& e) {
            logShadow("blob shadow: " + e.getDescription());
        }
    });
    if (!placed)
        return;
    // Only x and z are kept: the quad's footprint as min x, min z, max x, max z.
    corners_[0] = boxMin.x;
    corners_[1] = boxMin.z;
    corners_[2] = boxMax.x;
    corners_[3] = boxMax.z;
    shadowNode_->setVisible(true);
    quad_->setVisible(true); // the node's switch reaches only the entities it carries
}

void SceneNodeShadow::hide()
{
    forgetStaleQuad();
    // Either pointer may be null before the first build or after a world change, and is then
    // skipped.
    if (shadowNode_)
        shadowNode_->setVisible(false);
    if (quad_)
        quad_->setVisible(false);
}

bool SceneNodeShadow::isShown() const
{
    // The quad counts as shown only from its own visibility flag; the node's flag is not checked.
    return shadowNode_ && quad_ && quad_->getVisible();
}
