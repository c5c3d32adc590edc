#pragma once

#include "platform/tessel/NamedFileDesc.h"

#include <string>

namespace Tessel {

// The description of a house plan resource ("2DFileDesc"): caption, plan file and keys.
class Serialize2DFileDesc : public NamedFileDesc {
public:
    explicit Serialize2DFileDesc(const std::string& path) : NamedFileDesc(path, "fileInfo") { clear(); }

    void add2DFileName(const std::string& caption, const std::string& planFile) { setInfo(caption, planFile); }
    // false when not set
    bool getFileInfo(std::string& name, std::string& planFile) const { return getInfo(name, planFile); }
    void addProperty(const std::string& key, const std::string& value) { setProperty(key, value); }
    bool getProperties(PropertyMap& properties) const
    {
        properties = this->properties();
        return true;
    }

protected:
    std::string documentType() const override { return "2DFileDesc"; }
};

} // namespace Tessel
