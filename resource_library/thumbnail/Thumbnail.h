#pragma once

#include <string>
#include <vector>

namespace LibraryThumbnail {

// The picture stretched to 200 x 200 and encoded as JPEG, in memory; empty
// when the file is no readable picture (a folder, empty, cut short).
std::vector<char> makeJpeg(const std::string& picturePath);

} // namespace LibraryThumbnail
