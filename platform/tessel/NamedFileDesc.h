#pragma once

#include "platform/tessel/ParseResourceCollection.h"
#include "platform/tessel/PropertyMap.h"

#include <string>

namespace Tessel {

// Common body of the descriptions that name one file: an optional
// <infoElement name=".." file=".."/> and the resource's key/value properties.
// The picture and plan descriptions differ only in their names for it.
class NamedFileDesc : public ParseResourceCollection {
public:
    void clear() override;

protected:
    NamedFileDesc(const std::string& path, const char* infoElement);

    void setInfo(const std::string& name, const std::string& file);
    bool getInfo(std::string& name, std::string& file) const; // false when not set
    void setProperty(const std::string& key, const std::string& value) { mProperties[key] = value; }
    const PropertyMap& properties() const { return mProperties; }

    bool readBody(const pugi::xml_node& root, std::string& error) override;
    void writeBody(pugi::xml_node& root) const override;

private:
    const char* mInfoElement;
    bool mHasInfo = false;
    std::string mName;
    std::string mFile;
    PropertyMap mProperties;
};

} // namespace Tessel
