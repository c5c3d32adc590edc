#pragma once

#include "config/ConfigSection.h"

#include <map>
#include <memory>
#include <string>

// One configuration file: "[section]" headers and key=value lines.
class ConfigFile
{
public:
    // Stores the name (the key "Main.cfg" gave the file) and loads the path.
    ConfigFile(std::string name, const std::string& path);

    // Reads the file's sections; false, and nothing read, when it cannot be
    // opened.
    bool load(const std::string& path);

    // The section, or null when absent. Names are case-sensitive.
    ConfigSection* getSection(const std::string& name);
    const ConfigSection* getSection(const std::string& name) const;

    const std::string& getName() const { return name_; }
    // The path once the file was opened; "" when it could not be.
    const std::string& getPath() const { return path_; }

private:
    std::map<std::string, std::unique_ptr<ConfigSection>> sections_;
    std::string name_;
    std::string path_;
};
