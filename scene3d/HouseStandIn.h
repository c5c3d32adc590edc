#pragma once

// The house manager's place in the 3D scene until the house is built into
// it: nothing is a house part, every model collides as a mesh (type 6), and
// a house description read with a scene is kept for saving until the scene
// is cleared or a plan is built.

#include "platform/tessel/HouseSceneInfo.h"

#include <string>

namespace yake { namespace graphics { class ISceneNode; class IEntity; class ICamera; } }

class HouseStandIn
{
public:
    bool isHouseEntity(const yake::graphics::ISceneNode*) const { return false; }
    int getCollisionShapeType(const yake::graphics::ISceneNode*) const { return 6; }

    void keepHouse(const Tessel::HouseSceneInfo& house)
    {
        house_ = house;
        hasHouse_ = true;
    }
    bool getHouse(Tessel::HouseSceneInfo& house) const
    {
        if (!hasHouse_)
            return false;
        house = house_;
        return true;
    }
    bool hasHouse() const { return hasHouse_; }
    // The house's name is the name of its plan.
    std::string getHouseName() const { return hasHouse_ ? house_.planName : std::string(); }
    void clearHouse()
    {
        house_ = Tessel::HouseSceneInfo();
        hasHouse_ = false;
    }
    void setCamera(yake::graphics::ICamera* camera) { camera_ = camera; }
    float getReflectionFactor() const { return reflection_; }
    void setReflectionFactor(float factor) { reflection_ = factor; }

private:
    Tessel::HouseSceneInfo house_;
    bool hasHouse_ = false;
    yake::graphics::ICamera* camera_ = nullptr;
    float reflection_ = 0;
};
