#pragma once

#include <cstdint>
#include <string>

namespace collab {

/// The property record of a wallpaper or floor picture: the model record's
/// first eighteen fields.
struct WallPaperProperty {
    std::string resourceName;
    std::string caption;
    std::int32_t category = 0;
    std::int32_t folder = -1;
    std::string launchDate;
    std::int32_t reserved1 = 0;
    std::string location1;
    std::string location2;
    std::string location3;
    std::string locationDetail;
    float price = 0.0f;
    std::string modelNumber;
    std::string packing;
    std::string brand;
    std::int32_t reserved2 = 0;
    std::int32_t reserved3 = 0;
    std::string priceUnit = "个";
    std::string details;

    bool operator==(const WallPaperProperty& o) const;
};

} // namespace collab
