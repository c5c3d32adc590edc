#pragma once
#include "resource_library/ModelObjectProperty.h"

// The description of a resource of kind 4 (type "PicDesc").
class PicResourceProperty : public ModelObjectProperty {
public:
    using ModelObjectProperty::ModelObjectProperty;
    int getKind() const override { return Picture; }

protected:
    const Tessel::PropertyMap* keys() const override;
    void listFiles(std::vector<std::pair<std::string, std::string>>& files) const override;
};
