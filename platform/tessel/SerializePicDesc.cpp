/*
 * Reads and writes the picture description: an optional picInfo element carrying a name and
 * picture file, plus key/value properties, below the root that the base class's parse and save
 * manage.
 */
#include "platform/tessel/SerializePicDesc.h"

#include "platform/tessel/XmlText.h"

namespace Tessel {

SerializePicDesc::SerializePicDesc(const std::string& path)
    : ParseResourceCollection(path)
{
    // clear sets the type to "PicDesc", so a file that does not exist yet parses as an empty
    // picture description.
    clear();
}

void SerializePicDesc::setPicInfo(const std::string& name, const std::string& file)
{
    // A second call overwrites the first, so the description holds one picture.
    mHasInfo = true;
    mName = name;
    mFile = file;
}

bool SerializePicDesc::getPicInfo(std::string& name, std::string& file) const
{
    // With no info set, the outputs stay untouched.
    if (!mHasInfo)
        return false;
    name = mName;
    file = mFile;
    return true;
}

void SerializePicDesc::setPicProperty(const std::string& key, const std::string& value)
{
    // A repeated key replaces the old value.
    mProperties[key] = value;
}

bool SerializePicDesc::getPicProperties(PropertyMap& properties) const
{
    properties = mProperties;
    // Always true, even for an empty map.
    return true;
}

void SerializePicDesc::clear()
{
    ParseResourceCollection::clear();
    mHasInfo = false;
    mName.clear();
    mFile.clear();
    mProperties.clear();
}

bool SerializePicDesc::readBody(const pugi::xml_node& root, std::string& error)
{
    pugi::xml_node info = root.child("picInfo");
    if (info) {
        // Both attributes are required for the element to be accepted.
        if (!XmlText::getString(info, "name", mName) || !XmlText::getString(info, "file", mFile)) {
            error = "bad picInfo";
            return false;
        }
        mHasInfo = true;
    }
    if (!XmlText::readProperties(root, mProperties)) {
        error = "bad property";
        return false;
    }
    return true;
}

void SerializePicDesc::writeBody(pugi::xml_node& root) const
{
    // Unset info writes no picInfo element, so re-reading leaves it unset.
    if (mHasInfo) {
        pugi::xml_node info = root.append_child("picInfo");
        XmlText::setString(info, "name", mName);
        XmlText::setString(info, "file", mFile);
    }
    XmlText::writeProperties(root, mProperties);
}

} // namespace Tessel
