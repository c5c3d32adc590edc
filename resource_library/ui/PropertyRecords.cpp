/*
 * Converts between the form's key-to-text PropertyValues and the four kinds of server property
 * record. Tables of member pointers pair each form key with a record field, keeping texts apart
 * from floats. fill copies values into a record and show copies a record back. The model and
 * picture records share one table set through templates and add their category and folder. Numbers
 * cross as plain decimal text through from_chars and to_chars, independent of locale.
 */
#include "resource_library/ui/PropertyRecords.h"

#include "resource_library/ModelObjectProperty.h"

#include <charconv>
#include <string>
#include <vector>

namespace {

// The record field of each form key, texts and numbers apart.
template <class Record>
struct TextField {
    const char* key;
    // A member pointer, so one table serves every record of that type.
    std::string Record::*field;
};
template <class Record>
struct NumberField {
    const char* key;
    float Record::*field;
};

template <class Record>
const std::vector<TextField<Record>>& shopTexts()
{
    // Built once per record type; ModelProperty and WallPaperProperty must each have every member
    // named here.
    static const std::vector<TextField<Record>> fields = {
        {"launchDate", &Record::launchDate},   {"location1", &Record::location1},
        {"location2", &Record::location2},     {"location3", &Record::location3},
        {"locationDetail", &Record::locationDetail}, {"modelNumber", &Record::modelNumber},
        {"packing", &Record::packing},         {"brand", &Record::brand},
        {"unit", &Record::priceUnit},          {"details", &Record::details},
    };
    return fields;
}
template <class Record>
const std::vector<NumberField<Record>>& shopNumbers()
{
    static const std::vector<NumberField<Record>> fields = {{"price", &Record::price}};
    return fields;
}

// House records use their own keys, with two areas beside the price as numbers.
const std::vector<TextField<collab::HouseProperty>> kHouseTexts = {
    {"houseType", &collab::HouseProperty::houseType},
    {"location1", &collab::HouseProperty::location1},
    {"location2", &collab::HouseProperty::location2},
    {"location3", &collab::HouseProperty::location3},
    {"locationDetail", &collab::HouseProperty::locationDetail},
    {"estateName", &collab::HouseProperty::estateName},
    {"orientation", &collab::HouseProperty::orientation},
    {"details", &collab::HouseProperty::details},
};
const std::vector<NumberField<collab::HouseProperty>> kHouseNumbers = {
    {"usableArea", &collab::HouseProperty::usableArea},
    {"buildingArea", &collab::HouseProperty::buildingArea},
    {"price", &collab::HouseProperty::price},
};
const std::vector<TextField<collab::SceneProperty>> kSceneTexts = {
    {"sceneType", &collab::SceneProperty::roomType},
    {"designStyle", &collab::SceneProperty::designStyle},
    {"caseType", &collab::SceneProperty::caseType},
    {"location1", &collab::SceneProperty::location1},
    {"location2", &collab::SceneProperty::location2},
    {"location3", &collab::SceneProperty::location3},
    {"locationDetail", &collab::SceneProperty::locationDetail},
    {"estateName", &collab::SceneProperty::estateName},
    {"designer", &collab::SceneProperty::designer},
    {"details", &collab::SceneProperty::details},
};
const std::vector<NumberField<collab::SceneProperty>> kSceneNumbers = {
    {"usableArea", &collab::SceneProperty::usableArea},
    {"buildingArea", &collab::SceneProperty::buildingArea},
    {"propertyPrice", &collab::SceneProperty::price},
};

bool readNumber(const std::string& text, float& value)
{
    float v = 0.0f;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, v);
    // The whole text must be a number: "12.5" reads, while "12.5m", "" and " 12" fail and leave
    // value unchanged.
    if (error != std::errc() || stop != end)
        return false;
    value = v;
    return true;
}

std::string numberText(float value)
{
    char buffer[32];
    // Gives the shortest text that reads back to the same float, so 12.5 gives "12.5"; on error
    // "0" is written.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

template <class Record>
void fill(Record& record, const PropertyValues& values, const std::vector<TextField<Record>>& texts,
          const std::vector<NumberField<Record>>& numbers)
{
    // Name and caption are copied as they are, even when empty, unlike the table texts.
    record.resourceName = values.resourceName;
    record.caption = values.caption;
    for (const auto& f : texts) {
        auto it = values.fields.find(f.key);
        // An absent or empty text leaves the field as the record was constructed.
        if (it != values.fields.end() && !it->second.empty())
            record.*f.field = it->second;
    }
    for (const auto& f : numbers) {
        auto it = values.fields.find(f.key);
        if (it != values.fields.end())
            readNumber(it->second, record.*f.field);
    }
}

template <class Record>
PropertyValues show(const Record& record, int kind, const std::vector<TextField<Record>>& texts,
                    const std::vector<NumberField<Record>>& numbers)
{
    PropertyValues values;
    values.kind = kind;
    values.resourceName = record.resourceName;
    values.caption = record.caption;
    for (const auto& f : texts)
        if (!(record.*f.field).empty())
            values.fields[f.key] = record.*f.field;
    for (const auto& f : numbers)
        values.fields[f.key] = numberText(record.*f.field);
    return values;
}

// Models and pictures also carry their place in the library's folder tree.
template <class Record>
Record shopRecord(const PropertyValues& values)
{
    Record record;
    fill(record, values, shopTexts<Record>(), shopNumbers<Record>());
    // Only the model and picture records carry category and folder.
    record.category = values.category;
    record.folder = values.subFolder;
    record.reserved2 = 0;
    record.reserved3 = 0;
    return record;
}

template <class Record>
PropertyValues showShop(const Record& record, int kind)
{
    PropertyValues values = show(record, kind, shopTexts<Record>(), shopNumbers<Record>());
    values.category = record.category;
    values.subFolder = record.folder;
    return values;
}

}  // namespace

namespace PropertyRecords {

collab::ModelProperty modelRecord(const PropertyValues& values)
{
    return shopRecord<collab::ModelProperty>(values);
}

collab::WallPaperProperty wallpaperRecord(const PropertyValues& values)
{
    return shopRecord<collab::WallPaperProperty>(values);
}

collab::HouseProperty houseRecord(const PropertyValues& values)
{
    collab::HouseProperty record;
    fill(record, values, kHouseTexts, kHouseNumbers);
    // The house record zeroes its reserved fields; the scene record below sets none.
    record.reserved1 = 0;
    record.reserved2 = 0;
    return record;
}

collab::SceneProperty sceneRecord(const PropertyValues& values)
{
    collab::SceneProperty record;
    fill(record, values, kSceneTexts, kSceneNumbers);
    return record;
}

PropertyValues valuesOf(const collab::ModelProperty& record)
{
    // The kind comes from the overload chosen by the record type.
    return showShop(record, ModelObjectProperty::FurnitureModel);
}

PropertyValues valuesOf(const collab::WallPaperProperty& record)
{
    return showShop(record, ModelObjectProperty::Picture);
}

PropertyValues valuesOf(const collab::HouseProperty& record)
{
    // House and scene values carry no category or folder; those stay as PropertyValues constructs
    // them.
    return show(record, ModelObjectProperty::HousePlan, kHouseTexts, kHouseNumbers);
}

PropertyValues valuesOf(const collab::SceneProperty& record)
{
    return show(record, ModelObjectProperty::SampleScene, kSceneTexts, kSceneNumbers);
}

}  // namespace PropertyRecords
