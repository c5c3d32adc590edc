/*
 * Hands the scene port the 3D scene's model nodes, house and unplaced nodes through the manager
 * singleton. With no manager it gives empty lists and reports no house.
 */
#include "scene3d/ImplSaveSceneUtil.h"

#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

std::vector<yake::graphics::ISceneNode*> ImplSaveSceneUtil::getAllSceneNodes()
{
    ISceneMag* mag = ISceneMag::getInstance();
    return mag ? mag->getAllSceneNodes() : std::vector<yake::graphics::ISceneNode*>();
}

bool ImplSaveSceneUtil::getHouse(Tessel::HouseSceneInfo& house)
{
    ISceneMag* mag = ISceneMag::getInstance();
    return mag && mag->get3DScene().getHouse(house);
}

std::vector<Daz::UnplacedNode> ImplSaveSceneUtil::getUnplacedNodes()
{
    ISceneMag* mag = ISceneMag::getInstance();
    return mag ? mag->get3DScene().unplacedNodes() : std::vector<Daz::UnplacedNode>();
}
