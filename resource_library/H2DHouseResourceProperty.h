#pragma once
#include "resource_library/ModelObjectProperty.h"

// The description of a resource of kind 1 (type "2DFileDesc").
class H2DHouseResourceProperty : public ModelObjectProperty {
public:
    using ModelObjectProperty::ModelObjectProperty;
    int getKind() const override { return HousePlan; }

protected:
    const Tessel::PropertyMap* keys() const override;
    void listFiles(std::vector<std::pair<std::string, std::string>>& files) const override;
};
