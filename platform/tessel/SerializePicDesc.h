#pragma once

#include "platform/tessel/ParseResourceCollection.h"
#include "platform/tessel/PropertyMap.h"

#include <string>

namespace Tessel {

// The description of a picture resource ("PicDesc"): its name, picture file and keys.
class SerializePicDesc : public ParseResourceCollection {
public:
    explicit SerializePicDesc(const std::string& path);

    void setPicInfo(const std::string& name, const std::string& file);
    bool getPicInfo(std::string& name, std::string& file) const; // false when not set
    void setPicProperty(const std::string& key, const std::string& value);
    bool getPicProperties(PropertyMap& properties) const;

    void clear() override;

protected:
    std::string documentType() const override { return "PicDesc"; }
    bool readBody(const pugi::xml_node& root, std::string& error) override;
    void writeBody(pugi::xml_node& root) const override;

private:
    bool mHasInfo = false;
    std::string mName;
    std::string mFile;
    PropertyMap mProperties;
};

} // namespace Tessel
