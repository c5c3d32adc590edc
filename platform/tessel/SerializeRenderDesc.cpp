/*
 * Reads and writes the render description, which holds only key/value properties under the root;
 * the base class does the file handling and the version and type checks.
 */
#include "platform/tessel/SerializeRenderDesc.h"

#include "platform/tessel/XmlText.h"

namespace Tessel {

SerializeRenderDesc::SerializeRenderDesc(const std::string& path)
    : ParseResourceCollection(path)
{
    // clear gives the object its document type before any parse.
    clear();
}

void SerializeRenderDesc::setProperty(const std::string& key, const std::string& value)
{
    // A repeated key replaces the old value.
    mProperties[key] = value;
}

bool SerializeRenderDesc::getProperties(PropertyMap& properties) const
{
    properties = mProperties;
    // Always true; an empty map is a valid result.
    return true;
}

void SerializeRenderDesc::clear()
{
    ParseResourceCollection::clear();
    mProperties.clear();
}

bool SerializeRenderDesc::readBody(const pugi::xml_node& root, std::string& error)
{
    // A bad property fails the whole parse.
    if (!XmlText::readProperties(root, mProperties)) {
        error = "bad property";
        return false;
    }
    return true;
}

void SerializeRenderDesc::writeBody(pugi::xml_node& root) const
{
    XmlText::writeProperties(root, mProperties);
}

} // namespace Tessel
