#pragma once

#include "platform/tessel/HouseSceneInfo.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/tessel/SceneNodeInfo.h"

#include <string>
#include <vector>

namespace Tessel {

// A scene document ("Scene"): the reference to its scene description, the
// scene nodes with their entities, and the house description.
class SerializeScene : public ParseResourceCollection {
public:
    explicit SerializeScene(const std::string& path);

    void setSceneDescInfo(const std::string& reference, const std::string& descPath);
    bool getSceneDescInfo(std::string& reference, std::string& descPath) const; // false when not set

    // Appends a node. A saved scene always has a node list, even an empty one.
    void setSceneNode(const SceneNodeInfo& node);
    bool getSceneNodes(std::vector<SceneNodeInfo>& nodes) const; // false when there is no node list

    void setHouseSceneInfo(const HouseSceneInfo& house);
    bool getHouseSceneInfo(HouseSceneInfo& house) const; // false when there is no house

    void clear() override;

protected:
    std::string documentType() const override { return "Scene"; }
    bool readBody(const pugi::xml_node& root, std::string& error) override;
    void writeBody(pugi::xml_node& root) const override;

private:
    bool mHasDescInfo = false;
    std::string mDescReference;
    std::string mDescPath;
    bool mHasNodeList = false;
    std::vector<SceneNodeInfo> mNodes;
    bool mHasHouse = false;
    HouseSceneInfo mHouse;
};

} // namespace Tessel
