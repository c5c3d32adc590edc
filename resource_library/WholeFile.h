#pragma once
#include <string>

// Reads a whole regular file in binary. False when it cannot be opened or
// read, or is a folder, FIFO or device; `why`, when given, says which.
bool readWholeFile(const std::string& path, std::string& content, std::string* why = nullptr);

// Why the last open failed was "no such file" (as opposed to any other error).
bool fileIsMissing(const std::string& path);
