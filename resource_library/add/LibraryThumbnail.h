#pragma once
#include <string>

// The library's thumbnail of a picture: 200 x 200 (stretched), JPEG, made in
// memory and written to `target` through a temporary file. False when the
// picture cannot be read as an image or the file cannot be written.
bool writeLibraryThumbnail(const std::string& picture, const std::string& target);
