#pragma once

#include "platform/tessel/BakeEntityDesc.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/tessel/PropertyMap.h"

#include <string>
#include <vector>

namespace Tessel {

// The description of a scene ("SceneDesc"): the scene document it belongs to,
// the scene's keys and its baked entities.
class SerializeSceneDesc : public ParseResourceCollection {
public:
    explicit SerializeSceneDesc(const std::string& path);

    void addSceneInfo(const std::string& name, const std::string& scenePath);
    bool getSceneInfo(std::string& name, std::string& scenePath) const; // false when not set

    void addProperty(const std::string& key, const std::string& value);
    bool getProperties(PropertyMap& properties) const;

    void addBakeEntity(const BakeEntityDesc& entity); // appended
    bool getBakeEntitys(std::vector<BakeEntityDesc>& entities) const;

    void clear() override;

protected:
    std::string documentType() const override { return "SceneDesc"; }
    bool readBody(const pugi::xml_node& root, std::string& error) override;
    void writeBody(pugi::xml_node& root) const override;

private:
    bool mHasSceneInfo = false;
    std::string mSceneName;
    std::string mScenePath;
    PropertyMap mProperties;
    std::vector<BakeEntityDesc> mBakeEntities;
};

} // namespace Tessel
