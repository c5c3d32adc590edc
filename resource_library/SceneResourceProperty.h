#pragma once
#include "resource_library/ModelObjectProperty.h"

// The description of a resource of kind 2 (type "SceneDesc").
class SceneResourceProperty : public ModelObjectProperty {
public:
    using ModelObjectProperty::ModelObjectProperty;
    int getKind() const override { return SampleScene; }

protected:
    const Tessel::PropertyMap* keys() const override;
    void listFiles(std::vector<std::pair<std::string, std::string>>& files) const override;
};
