#pragma once

#include "platform/tessel/ParseResourceCollection.h"
#include "platform/tessel/PropertyMap.h"

#include <string>

namespace Tessel {

// The description of a house plan resource ("2DFileDesc"): caption, plan file and keys.
class Serialize2DFileDesc : public ParseResourceCollection {
public:
    explicit Serialize2DFileDesc(const std::string& path);

    void add2DFileName(const std::string& caption, const std::string& planFile);
    bool getFileInfo(std::string& name, std::string& planFile) const; // false when not set
    void addProperty(const std::string& key, const std::string& value);
    bool getProperties(PropertyMap& properties) const;

    void clear() override;

protected:
    std::string documentType() const override { return "2DFileDesc"; }
    bool readBody(const pugi::xml_node& root, std::string& error) override;
    void writeBody(pugi::xml_node& root) const override;

private:
    bool mHasInfo = false;
    std::string mName;
    std::string mFile;
    PropertyMap mProperties;
};

} // namespace Tessel
