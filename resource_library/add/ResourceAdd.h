#pragma once
#include "resource_library/add/AddRequest.h"

#include <string>

class ResourceMag;

// Puts a user's furniture model or picture into the library: copies its
// files under fresh names, writes its description with caption, thumbnail
// and category, registers it as made here and files it under its category.
// Every step is checked; on a failure every file written is removed, nothing
// is registered or filed, the message kIncompleteMessage shows (the reason
// goes to the log) and the result is false. The descriptions are written
// into the "resourcexml" folder whatever document folders are searched. `name` receives the new
// resource name on success.
//
// Each add first clears what adds that were killed left behind
// (LibraryWrite::clearDebris): it rolls back every add whose record
// (AddJournal) outlived its writer, naming the files in the log and removing
// those never registered, and removes the temporary files (win::kTempPrefix)
// whose writer has ended from the library's folders. Nothing is judged from a folder's contents alone: a file that no
// registry entry names (a texture named only by a material script) stays.
namespace ResourceAdd {

constexpr const char* kIncompleteMessage = "资源不完整，导入资源失败！";

bool addFurniture(ResourceMag& mag, const AddRequest& request, const ThumbnailWriter& thumbnail, std::string& name,
                  std::string& error);
bool addWallpaper(ResourceMag& mag, const AddRequest& request, const ThumbnailWriter& thumbnail, std::string& name,
                  std::string& error);

// Each step an add has finished ("recorded", "copied", "described",
// "registered", "filed") is told to LibraryWrite's step hook.

}  // namespace ResourceAdd
