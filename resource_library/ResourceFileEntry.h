#pragma once
#include <string>
#include <vector>

// One entry of a resource's file list or of a package: a file name inside the
// folder of the folder id, or, with folder id -1, the marker that begins a
// resource's group, or, with folder id -2, a reference to a resource that
// travels on its own (a model a scene uses; it has no body).
struct ResourceFileEntry {
    static constexpr int kGroupMarker = -1;
    static constexpr int kReference = -2;

    std::string name;
    int folderId = 0;

    bool isMarker() const { return folderId == kGroupMarker; }
    bool isReference() const { return folderId == kReference; }
    // Only file entries have a body in a package.
    bool hasBody() const { return folderId >= 0; }
    bool operator==(const ResourceFileEntry& o) const { return name == o.name && folderId == o.folderId; }
};

using ResourceFileList = std::vector<ResourceFileEntry>;
