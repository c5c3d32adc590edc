#pragma once

#include <cstdint>
#include <string>

namespace collab {

/// The property record of a house plan, fields in record order.
struct HouseProperty {
    std::string resourceName;
    std::string caption;
    std::string houseType = "其它";
    std::string location1;
    std::string location2;
    std::string location3;
    std::string locationDetail;
    std::string estateName;
    float usableArea = 0.0f;
    float buildingArea = 0.0f;
    std::string orientation;
    float price = 0.0f;
    std::int32_t reserved1 = 0;
    std::string details;
    std::string typeTag = "2dhouse";
    std::int32_t reserved2 = 0;

    bool operator==(const HouseProperty& o) const;
};

} // namespace collab
