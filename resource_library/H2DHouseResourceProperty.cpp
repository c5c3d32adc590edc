/*
 * Reads a house-plan description from the collection's first plan-file record: its keys and its
 * two files.
 */
#include "resource_library/H2DHouseResourceProperty.h"

const Tessel::PropertyMap* H2DHouseResourceProperty::keys() const
{
    const auto& list = collection().pFileList;
    return list.empty() ? nullptr : &list[0].properties;
}

// The plan file, then its thumbnail.
void H2DHouseResourceProperty::listFiles(std::vector<std::pair<std::string, std::string>>& files) const
{
    const auto& list = collection().pFileList;
    if (list.empty())
        return;
    files.emplace_back(list[0].file, "2dfile");
    // Appended even when key "pic" is missing; getFiles then drops the empty name.
    files.emplace_back(key("pic"), "smallpic");
}
