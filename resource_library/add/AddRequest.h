#pragma once
#include "resource_library/add/ModelFolderScan.h"

#include <functional>
#include <string>

// What the add dialog gathered for one furniture model or wallpaper.
struct AddRequest {
    std::string chosenFile;   // the mesh or picture file name, without folder
    std::string modelFolder;  // the folder holding it
    ModelFolderScan scan;     // model: the scan of the model folder (script and files)
    std::string previewPath;  // picture for the thumbnail; "" for none
    std::string caption;      // the name typed; "" gives "model" or "pic"
    int categoryId = -1;
    float reflectValue = 0.5f;
};

// Writes a 200 x 200 JPEG thumbnail of `picture` to `target`; false when the
// picture cannot be read or the file cannot be written (nothing left then).
using ThumbnailWriter = std::function<bool(const std::string& picture, const std::string& target)>;
