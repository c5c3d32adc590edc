#pragma once
#include "resource_library/ResourceDescription.h"

#include <memory>
#include <string>
#include <vector>

// What a library resource is made of, read from its description: category
// (object type), caption, thumbnail, kind and its files with their folder ids.
class ModelObjectProperty {
public:
    enum Kind { HousePlan = 1, SampleScene = 2, FurnitureModel = 3, Picture = 4 };

    ModelObjectProperty(std::shared_ptr<ResourceDescription> description, std::string typeName);
    virtual ~ModelObjectProperty();

    // Reads a description file and makes the object of its type; null for a
    // file that cannot be read or is of another type.
    static std::shared_ptr<ModelObjectProperty> create(const std::string& descFile, const DescFileLookup& lookup);

    // Key "objectType" as a decimal number (0 when missing or not a number):
    // the id of the library folder the resource belongs to.
    int getObjectType() const;
    // Key "caption"; "" when missing.
    std::string getCaption() const;
    // The thumbnail's path: the "smallpic" folder and key "pic"; "" when missing.
    std::string getSmallPicPath() const;
    virtual int getKind() const = 0;
    // Every file of the resource once, in order, with the folder id of its type.
    void getFiles(std::vector<std::string>& names, std::vector<int>& folderIds) const;
    // The model's render description file; "" for other kinds.
    virtual std::string getRenderDescFile() const { return std::string(); }

    const std::string& typeName() const { return typeName_; }
    const Tessel::ResourceCollection& collection() const { return description_->collection; }

protected:
    // The keys of the resource's own record.
    virtual const Tessel::PropertyMap* keys() const = 0;
    // Appends the files in order; getFiles removes repeats.
    virtual void listFiles(std::vector<std::pair<std::string, std::string>>& files) const = 0;
    std::string key(const std::string& name, bool* present = nullptr) const;

    std::shared_ptr<ResourceDescription> description_;
    std::string typeName_;
};
