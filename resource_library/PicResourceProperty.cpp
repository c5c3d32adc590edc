/*
 * Describes a picture resource from the first entry of its collection's picture list.
 */
#include "resource_library/PicResourceProperty.h"

const Tessel::PropertyMap* PicResourceProperty::keys() const
{
    const auto& list = collection().picList;
    return list.empty() ? nullptr : &list[0].properties;
}

// The picture, then its thumbnail.
void PicResourceProperty::listFiles(std::vector<std::pair<std::string, std::string>>& files) const
{
    const auto& list = collection().picList;
    if (list.empty())
        return;
    // The picture file is tagged "pic"; a thumbnail named by the "pic" key is added only when that
    // key is present.
    files.emplace_back(list[0].file, "pic");
    bool present = false;
    const std::string thumb = key("pic", &present);
    if (present)
        files.emplace_back(thumb, "smallpic");
}
