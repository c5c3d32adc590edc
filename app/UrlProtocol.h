#pragma once

#include <string>

namespace win {
class RegistryStore;
}

// The program's URL protocol "nvsx" in the registry stand-in and as a desktop
// entry for the x-scheme-handler.
namespace UrlProtocol {

constexpr const char* kScheme = "nvsx";
constexpr const char* kFailedText = "注册表被禁止写入数据，程序不能正常运行！";

// The folder registered under nvsx\folder, "" when there is none.
std::string registeredFolder(const win::RegistryStore& registry);

// Deletes the old keys and writes the six keys and values again with the start
// folder (the whole UTF-8 path) and the program's path; then writes the
// desktop entry. False (after the message box) when a key or value cannot be
// written.
bool registerProtocol(win::RegistryStore& registry, const std::string& startFolder, const std::string& program);

} // namespace UrlProtocol
