/*
 * Reads and writes the house plan description: an optional fileInfo element with a caption and
 * plan file, plus key/value properties, under the root that the base class's parse and save
 * handle.
 */
#include "platform/tessel/Serialize2DFileDesc.h"

#include "platform/tessel/XmlText.h"

namespace Tessel {

Serialize2DFileDesc::Serialize2DFileDesc(const std::string& path)
    : ParseResourceCollection(path)
{
    // In the constructor the call resolves to this class's clear, which sets the type to
    // "2DFileDesc", so a missing file parses as an empty plan description.
    clear();
}

void Serialize2DFileDesc::add2DFileName(const std::string& caption, const std::string& planFile)
{
    // A second call replaces the earlier caption and file; only one fileInfo is kept.
    mHasInfo = true;
    mName = caption;
    mFile = planFile;
}

bool Serialize2DFileDesc::getFileInfo(std::string& name, std::string& planFile) const
{
    // With no info set, the outputs are left as they were.
    if (!mHasInfo)
        return false;
    name = mName;
    planFile = mFile;
    return true;
}

void Serialize2DFileDesc::addProperty(const std::string& key, const std::string& value)
{
    // A repeated key overwrites the earlier value.
    mProperties[key] = value;
}

bool Serialize2DFileDesc::getProperties(PropertyMap& properties) const
{
    properties = mProperties;
    // Always true, even when there are no properties.
    return true;
}

void Serialize2DFileDesc::clear()
{
    ParseResourceCollection::clear();
    mHasInfo = false;
    mName.clear();
    mFile.clear();
    mProperties.clear();
}

bool Serialize2DFileDesc::readBody(const pugi::xml_node& root, std::string& error)
{
    pugi::xml_node info = root.child("fileInfo");
    if (info) {
        // A missing name or file attribute fails the whole read.
        if (!XmlText::getString(info, "name", mName) || !XmlText::getString(info, "file", mFile)) {
            error = "bad fileInfo";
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

void Serialize2DFileDesc::writeBody(pugi::xml_node& root) const
{
    // When unset, no fileInfo element is written, so a re-read leaves it unset.
    if (mHasInfo) {
        pugi::xml_node info = root.append_child("fileInfo");
        XmlText::setString(info, "name", mName);
        XmlText::setString(info, "file", mFile);
    }
    XmlText::writeProperties(root, mProperties);
}

} // namespace Tessel
