#pragma once

#include "sceneio/SaveSceneUtil.h"

// What the scene port reads of the running 3D scene when it saves.
class ImplSaveSceneUtil : public Daz::SaveSceneUtil
{
public:
    std::vector<yake::graphics::ISceneNode*> getAllSceneNodes() override;
    bool getHouse(Tessel::HouseSceneInfo& house) override;
    std::vector<Daz::UnplacedNode> getUnplacedNodes() override;
};
