/*
 * Holds the shared body of the descriptions that name one file: an optional info element, whose
 * tag name is fixed at construction, carrying a name and a file, plus the document's key/value
 * properties. The base class's parse calls clear and then readBody with the root element, and its
 * save calls writeBody. These methods therefore only touch what lies under the root.
 */
#include "platform/tessel/NamedFileDesc.h"

#include "platform/tessel/XmlText.h"

namespace Tessel {

// The info element name is kept as a pointer, so the string it points to must outlive the object;
// the derived classes pass string literals.
NamedFileDesc::NamedFileDesc(const std::string& path, const char* infoElement)
    : ParseResourceCollection(path), mInfoElement(infoElement)
{
}

void NamedFileDesc::setInfo(const std::string& name, const std::string& file)
{
    mHasInfo = true;
    mName = name;
    mFile = file;
}

bool NamedFileDesc::getInfo(std::string& name, std::string& file) const
{
    // With no info set, the outputs are left untouched, so only the return value tells the caller
    // whether they were filled.
    if (!mHasInfo)
        return false;
    name = mName;
    file = mFile;
    return true;
}

void NamedFileDesc::clear()
{
    // The base clear resets the type to this class's documentType before the fields are emptied.
    ParseResourceCollection::clear();
    mHasInfo = false;
    mName.clear();
    mFile.clear();
    mProperties.clear();
}

bool NamedFileDesc::readBody(const pugi::xml_node& root, std::string& error)
{
    pugi::xml_node info = root.child(mInfoElement);
    if (info) {
        // Both attributes are required, and a partial element fails the read; the base parse then
        // clears whatever was read.
        if (!XmlText::getString(info, "name", mName) || !XmlText::getString(info, "file", mFile)) {
            error = std::string("bad ") + mInfoElement;
            return false;
        }
        mHasInfo = true;
    }
    // Properties are read whether or not the info element was present.
    if (!XmlText::readProperties(root, mProperties)) {
        error = "bad property";
        return false;
    }
    return true;
}

void NamedFileDesc::writeBody(pugi::xml_node& root) const
{
    // Without info no element is written, so a save followed by a parse keeps mHasInfo false.
    if (mHasInfo) {
        pugi::xml_node info = root.append_child(mInfoElement);
        XmlText::setString(info, "name", mName);
        XmlText::setString(info, "file", mFile);
    }
    XmlText::writeProperties(root, mProperties);
}

} // namespace Tessel
