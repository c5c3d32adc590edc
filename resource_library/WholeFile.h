#pragma once
#include <string>

// Reads a whole file in binary. False when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& content);

// Why the last open failed was "no such file" (as opposed to any other error).
bool fileIsMissing(const std::string& path);
