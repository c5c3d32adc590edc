#pragma once
#include <string>

// The package path chosen in the export settings: ".nvsx" is appended unless
// the extension is exactly "nvsx" (letter case counts).
std::string packageFileName(const std::string& chosenPath);
