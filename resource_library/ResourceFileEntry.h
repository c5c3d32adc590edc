#pragma once
#include <string>
#include <vector>

// One entry of a resource's file list or of a package: a file name inside the
// folder of the folder id, or, with folder id -1, the marker that begins a
// resource's group.
struct ResourceFileEntry {
    static constexpr int kGroupMarker = -1;

    std::string name;
    int folderId = 0;

    bool isMarker() const { return folderId == kGroupMarker; }
    bool operator==(const ResourceFileEntry& o) const { return name == o.name && folderId == o.folderId; }
};

using ResourceFileList = std::vector<ResourceFileEntry>;
