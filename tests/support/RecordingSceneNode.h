/*
 * Records what the code under test does to a scene node instead of rendering it: transforms,
 * attached entities and lights, and the selection and visibility flags. All of these are kept in
 * public fields that a test reads back. The parent pointer is only stored here; RecordingWorld
 * sets it at creation and clears it when that parent is destroyed. No engine node exists, so
 * getEngineNode returns null.
 */
#pragma once

// A scene node of the recording graphics world.

#include "platform/corelane/IEntity.h"
#include "platform/corelane/ILight.h"
#include "platform/corelane/ISceneNode.h"

#include <algorithm>
#include <string>
#include <vector>

namespace recording {

class RecordingSceneNode : public yake::graphics::ISceneNode
{
public:
    RecordingSceneNode(std::string name, RecordingSceneNode* parent) : name(std::move(name)), parent(parent) {}

    std::string getName() const override { return name; }
    void setPosition(const yake::math::Vector3& p) override { position = p; }
    yake::math::Vector3 getPosition() const override { return position; }
    void setOrientation(const yake::math::Quaternion& q) override { orientation = q; }
    yake::math::Quaternion getOrientation() const override { return orientation; }
    void setScale(const yake::math::Vector3& s) override { scale = s; }
    yake::math::Vector3 getScale() const override { return scale; }
    void attachEntity(yake::graphics::IEntity* e) override
    {
        // Null and repeated attachments are ignored, so each entity appears at most once in the
        // list.
        if (e && std::find(entities.begin(), entities.end(), e) == entities.end())
            entities.push_back(e);
    }
    void detachEntity(yake::graphics::IEntity* e) override
    {
        // Removes every match, so detaching an entity that is not attached leaves the list
        // unchanged.
        entities.erase(std::remove(entities.begin(), entities.end(), e), entities.end());
    }
    std::vector<yake::graphics::IEntity*> getAttachedEntities() const override { return entities; }
    void rotate(const yake::math::Quaternion& q, int space) override
    {
        // Local: after the own orientation; parent and world (no parent here): before it.
        orientation = space == TS_LOCAL ? orientation * q : q * orientation;
    }
    // Unlike attachEntity, lights are neither checked for null nor deduplicated, so attaching one
    // twice lists it twice.
    void attachLight(yake::graphics::ILight* light) override { lights.push_back(light); }
    void setSelected(bool on, bool housePart) override
    {
        selected = on;
        selectedAsHouse = housePart;
    }
    bool isSelected() const override { return selected; }
    void setDisplayFlag(bool on) override { display = on; }
    bool getDisplayFlag() const override { return display; }
    void setVisible(bool v) override { visible = v; }
    bool isVisible() const override { return visible; }
    Ogre::SceneNode* getEngineNode() const override { return nullptr; }

    std::string name;
    RecordingSceneNode* parent;
    yake::math::Vector3 position;
    yake::math::Quaternion orientation;
    // Scale starts at unit scale, while position and orientation take their types' default values.
    yake::math::Vector3 scale = yake::math::Vector3::UNIT_SCALE;
    std::vector<yake::graphics::IEntity*> entities;
    std::vector<yake::graphics::ILight*> lights;
    bool selected = false, selectedAsHouse = false, display = true, visible = true;
};

} // namespace recording
