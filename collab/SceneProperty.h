#pragma once

#include <string>

namespace collab {

/// The property record of a sample scene, fields in record order.
struct SceneProperty {
    std::string resourceName;
    std::string caption;
    std::string roomType = "其它";
    std::string designStyle = "其它";
    std::string caseType = "其它";
    std::string roomNature = "其它";
    std::string location1;
    std::string location2;
    std::string location3;
    std::string locationDetail;
    std::string estateName;
    std::string designer;
    float usableArea = 0.0f;
    float buildingArea = 0.0f;
    float price = 0.0f;
    std::string details;

    bool operator==(const SceneProperty& o) const;
};

} // namespace collab
