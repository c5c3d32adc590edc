#pragma once

#include "platform/tessel/MaterialStruct.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/tessel/PropertyMap.h"

#include <string>
#include <vector>

namespace Tessel {

// The description of a model resource ("MeshDesc"): its name, mesh file and
// materials, its render description and its keys.
class SerializeMeshDesc : public ParseResourceCollection {
public:
    explicit SerializeMeshDesc(const std::string& path);

    void setMeshInfo(const std::string& name, const std::string& meshFile,
                     const std::vector<MaterialStruct>& materials);
    // False when no mesh information is set.
    bool getMeshInfo(std::string& name, std::string& meshFile, std::vector<MaterialStruct>& materials) const;

    void setRenderPropInfo(const std::string& name, const std::string& renderDescFile);
    bool getRenderPropInfo(std::string& name, std::string& renderDescFile) const; // false when not set

    void setProperty(const std::string& key, const std::string& value);
    bool getProperties(PropertyMap& properties) const;

    void clear() override;

protected:
    std::string documentType() const override { return "MeshDesc"; }
    bool readBody(const pugi::xml_node& root, std::string& error) override;
    void writeBody(pugi::xml_node& root) const override;

private:
    bool mHasMeshInfo = false;
    std::string mName;
    std::string mMeshFile;
    std::vector<MaterialStruct> mMaterials;
    bool mHasRenderInfo = false;
    std::string mRenderName;
    std::string mRenderFile;
    PropertyMap mProperties;
};

} // namespace Tessel
