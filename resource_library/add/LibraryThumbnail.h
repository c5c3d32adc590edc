#pragma once
#include <string>

// The library's thumbnail of a picture (the thumbnail writer's 200 x 200
// JPEG, made in memory) written to `target` through a temporary file. False
// when the picture is no regular file, claims a huge size, cannot be read as
// an image, or the file cannot be written.
bool writeLibraryThumbnail(const std::string& picture, const std::string& target);
