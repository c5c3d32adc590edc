/*
 * Declares the model kind of description; its keys, render description and files all come from the
 * first mesh record.
 */
#pragma once
#include "resource_library/ModelObjectProperty.h"

// The description of a resource of kind 3 (type "MeshDesc").
class MeshResourceProperty : public ModelObjectProperty {
public:
    using ModelObjectProperty::ModelObjectProperty;
    int getKind() const override { return FurnitureModel; }
    std::string getRenderDescFile() const override;

protected:
    const Tessel::PropertyMap* keys() const override;
    void listFiles(std::vector<std::pair<std::string, std::string>>& files) const override;
};
