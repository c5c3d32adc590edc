#pragma once

#include <map>
#include <string>

namespace Tessel {

// Key/value properties of a document or record, ordered by key.
using PropertyMap = std::map<std::string, std::string>;

} // namespace Tessel
