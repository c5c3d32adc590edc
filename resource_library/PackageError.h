#pragma once
#include <string>

// Where the package reader and writer leave the reason of their last failure.
std::string& packageErrorStore();
