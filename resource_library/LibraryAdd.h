#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class ResourceMag;

// Storing the current plan and the current scene as library resources: a
// fresh machine-unique name, the files written under it, a description with
// caption, thumbnail and category, registration as locally made and filing
// under the category. Only what was written is registered; a failed write
// leaves no file behind. Like every add (ResourceAdd), each keeps a record of
// the names it writes while it runs (AddTransaction) and first clears what
// killed adds left: files never registered go, named in the log.
namespace LibraryAdd {

constexpr const char* kPlanCategory = "10001";
constexpr const char* kSceneCategory = "11001";

// A 200 x 200 JPEG of the picture; empty when the picture cannot be read.
using ThumbnailMaker = std::function<std::vector<char>(const std::string& picturePath)>;
// Writes the plan to the path; false when it was not written.
using PlanWriter = std::function<bool(const std::string& path)>;
// Saves the scene as document `name` with description `descName` carrying the properties.
using SceneSaver = std::function<bool(const std::map<std::string, std::string>& properties, const std::string& name,
                                      const std::string& descName)>;

// The plan as a house-plan resource; its new name in `name`.
bool addHousePlanResource(ResourceMag& library, const std::string& picturePath, const std::string& caption,
                          const PlanWriter& writePlan, const ThumbnailMaker& thumbnail, std::string& name);
// The scene as a sample-scene resource; its new name in `name`.
bool addSceneResource(ResourceMag& library, const std::string& caption, const std::string& picturePath,
                      const SceneSaver& saveScene, const ThumbnailMaker& thumbnail, std::string& name);

} // namespace LibraryAdd
