#pragma once
#include "collab/HouseProperty.h"
#include "collab/ModelProperty.h"
#include "collab/SceneProperty.h"
#include "collab/WallPaperProperty.h"
#include "resource_library/ui/PropertyValues.h"

// Between the values an upload form shows and takes (by field key) and the
// server's property records. A record built from values starts from the
// record's defaults: a text field is copied only when it is not empty, every
// number that reads as one (C locale) is copied. The scene form's nature is
// not part of the exchange: the record keeps its default.
namespace PropertyRecords {

collab::ModelProperty modelRecord(const PropertyValues& values);
collab::WallPaperProperty wallpaperRecord(const PropertyValues& values);
collab::HouseProperty houseRecord(const PropertyValues& values);
collab::SceneProperty sceneRecord(const PropertyValues& values);

// What a form shows of a record in edit mode (numbers as C-locale text).
PropertyValues valuesOf(const collab::ModelProperty& record);
PropertyValues valuesOf(const collab::WallPaperProperty& record);
PropertyValues valuesOf(const collab::HouseProperty& record);
PropertyValues valuesOf(const collab::SceneProperty& record);

}  // namespace PropertyRecords
