#pragma once
#include "platform/tessel/BakeEntityDesc.h"
#include "platform/tessel/ResourceCollection.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// What one description document (and, for a scene, the documents it names)
// says of a resource: the Tessel collection, plus for a scene its baked
// entities and which mesh records stand for baked entities.
struct ResourceDescription {
    Tessel::ResourceCollection collection;
    std::vector<Tessel::BakeEntityDesc> bakeEntities;
    std::set<std::string> bakedMeshRecords;
};

// Finds a resource's description file by resource name ("" when none).
using DescFileLookup = std::function<std::string(const std::string&)>;

// A new, empty description held by a shared pointer.
std::shared_ptr<ResourceDescription> newResourceCollection();

// Parses the description file into the collection and returns its type name;
// "" (and the collection left empty) when it cannot be read. A bare file name
// is looked for in the "resourcexml", "scene" and "renderdesc" folders.
std::string loadResourceCollection(ResourceDescription& description, const std::string& descFile,
                                   const DescFileLookup& lookup);

// Where a bare description or scene file name lies ("" when nowhere).
std::string findDescriptionFile(const std::string& name);
