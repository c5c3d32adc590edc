#pragma once
#include <string>

// One folder or resource entry of the library's folder tree.
struct RelationNode {
    enum Kind { Folder = 0, Resource = 1 };

    int kind = Folder;
    // A folder's own id; for a resource entry the id of the folder it was
    // filed under (its object type).
    int id = 0;
    // The folder's display name, or the resource name.
    std::string name;
};
