#pragma once

#include "sceneio/ParseSceneUtil.h"

// The scene port's way into the running 3D scene while a scene loads.
class ImplParseSceneUtil : public Daz::ParseSceneUtil
{
public:
    yake::graphics::ISceneNode* createSceneNode(const std::string& name, const yake::math::Vector3& position,
                                                const yake::math::Quaternion& orientation) override;
    // A mesh that cannot be made gives a stand-in that keeps the model for saving.
    yake::graphics::IEntity* createEntity(const std::string& meshName, bool baked) override;
    void createHouse(const Tessel::HouseSceneInfo& house) override;
    void attachEntity(yake::graphics::ISceneNode* node, yake::graphics::IEntity* entity) override;
    void keepUnplacedNode(const Daz::UnplacedNode& node, const std::string& reason) override;
};
