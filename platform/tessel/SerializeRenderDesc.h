/*
 * Declares the render-description document type: a ParseResourceCollection whose own state is one
 * PropertyMap of key and value texts, set one key at a time, copied out whole by getProperties,
 * and named RenderDesc through documentType.
 */
#pragma once

#include "platform/tessel/ParseResourceCollection.h"
#include "platform/tessel/PropertyMap.h"

#include <string>

namespace Tessel {

// The render description of a model ("RenderDesc"): render parameters by key.
class SerializeRenderDesc : public ParseResourceCollection {
public:
    explicit SerializeRenderDesc(const std::string& path);

    void setProperty(const std::string& key, const std::string& value);
    bool getProperties(PropertyMap& properties) const;

    void clear() override;

protected:
    std::string documentType() const override { return "RenderDesc"; }
    bool readBody(const pugi::xml_node& root, std::string& error) override;
    void writeBody(pugi::xml_node& root) const override;

private:
    PropertyMap mProperties;
};

} // namespace Tessel
