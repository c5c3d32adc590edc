#pragma once

#include <functional>
#include <string>

// Line reading shared by "Main.cfg" and the configuration files it names.
namespace ConfigText {

// Blanks, tabs, CR and LF off both ends.
std::string trim(const std::string& text);

// Calls the visitor with every line of the file, trimmed, skipping empty
// lines and "//" comments. Lines end in LF, CR LF or CR; a leading UTF-8 byte
// order mark is dropped. Returns false when the file cannot be read.
bool forEachLine(const std::string& path, const std::function<void(const std::string&)>& visit);

} // namespace ConfigText
