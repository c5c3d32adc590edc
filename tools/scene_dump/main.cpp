// scene_dump WORKFOLDER SCENE [--save NEWNAME]
// Opens the library scene SCENE of the working folder WORKFOLDER without a
// display and prints it:
//   scene: NAME nodes: N entities: M house: 0|1
//   node X Y Z QW QX QY QZ SCALE NAME                       per model
//   entity MESH BAKED SUBENTITIES MINX MINY MINZ MAXX MAXY MAXZ   per entity (world box)
//   missing: MESH                                           per stand-in of a missing mesh
// With --save it saves the scene as the library scene NEWNAME (description
// NEWNAME's base + "_desc.xml") and prints "saved: NEWNAME".
// Exit 0 done, 1 unreadable or not saved (reason on stderr), 2 bad arguments.

#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneSession.h"
#include "sceneio/Stagewell.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: scene_dump WORKFOLDER SCENE [--save NEWNAME]\n");
    return 2;
}

std::string descriptionName(const std::string& sceneName)
{
    const std::size_t dot = sceneName.rfind('.');
    return (dot == std::string::npos ? sceneName : sceneName.substr(0, dot)) + "_desc.xml";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5)
        return usage();
    std::string saveAs;
    if (argc == 5) {
        if (std::strcmp(argv[3], "--save") != 0 || !*argv[4])
            return usage();
        saveAs = argv[4];
    }
    const std::string sceneName = argv[2];
    if (sceneName.empty())
        return usage();

    SceneSession session;
    std::string error;
    if (!session.open(argv[1], GraphicsStart{"WrapOgre", "", "headless", 1, 1}, sceneName, error)) {
        std::fprintf(stderr, "scene_dump: %s\n", error.c_str());
        return 1;
    }
    ISceneMag& scenes = session.scenes();
    I3DScene& scene = scenes.get3DScene();
    const std::vector<yake::graphics::ISceneNode*> nodes = scenes.getAllSceneNodes();
    std::size_t nodeCount = 0, entities = 0;
    session.countModels(nodeCount, entities);
    Tessel::HouseSceneInfo house;
    std::printf("scene: %s nodes: %zu entities: %zu house: %d\n", sceneName.c_str(), nodeCount, entities,
                scene.getHouse(house) ? 1 : 0);
    for (yake::graphics::ISceneNode* node : nodes) {
        const yake::math::Vector3 p = node->getPosition(), s = node->getScale();
        const yake::math::Quaternion q = node->getOrientation();
        std::printf("node %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %s\n", p.x, p.y, p.z, q.w, q.x, q.y, q.z, s.x,
                    node->getName().c_str());
        for (yake::graphics::IEntity* e : node->getAttachedEntities()) {
            if (scene.isStandIn(e)) {
                std::printf("missing: %s\n", e->getMeshName().c_str());
                continue;
            }
            const yake::math::Vector3 c = e->getBoundingBoxCentre(), z = e->getBoundingBoxSize();
            const yake::math::Vector3 lo = p + s * (c - z * 0.5f), hi = p + s * (c + z * 0.5f);
            std::printf("entity %s %d %zu %.3f %.3f %.3f %.3f %.3f %.3f\n", e->getMeshName().c_str(),
                        e->isBaked() ? 1 : 0, e->getNumSubEntities(), lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
        }
    }
    if (!saveAs.empty()) {
        std::map<std::string, std::string> properties;
        if (Daz::Stagewell* port = Daz::Stagewell::getSingletonPtr())
            port->getSceneProperties(properties);
        if (!scenes.saveScene(properties, saveAs, descriptionName(saveAs))) {
            std::fprintf(stderr, "scene_dump: %s: not saved\n", saveAs.c_str());
            return 1;
        }
        std::printf("saved: %s\n", saveAs.c_str());
    }
    return 0;
}
