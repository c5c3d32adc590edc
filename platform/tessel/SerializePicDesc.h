#pragma once

#include "platform/tessel/NamedFileDesc.h"

#include <string>

namespace Tessel {

// The description of a picture resource ("PicDesc"): its name, picture file and keys.
class SerializePicDesc : public NamedFileDesc {
public:
    explicit SerializePicDesc(const std::string& path) : NamedFileDesc(path, "picInfo") { clear(); }

    void setPicInfo(const std::string& name, const std::string& file) { setInfo(name, file); }
    // false when not set
    bool getPicInfo(std::string& name, std::string& file) const { return getInfo(name, file); }
    void setPicProperty(const std::string& key, const std::string& value) { setProperty(key, value); }
    bool getPicProperties(PropertyMap& properties) const
    {
        properties = this->properties();
        return true;
    }

protected:
    std::string documentType() const override { return "PicDesc"; }
};

} // namespace Tessel
