#pragma once

#include <cstdint>
#include <string>

namespace collab {

/// The server's property record of a furniture model, fields in record order.
struct ModelProperty {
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
    std::string reservedText;

    bool operator==(const ModelProperty& o) const;
};

} // namespace collab
