#include "config/ConfigFile.h"

#include "config/ConfigText.h"

ConfigFile::ConfigFile(std::string name, const std::string& path) : name_(std::move(name))
{
    load(path);
}

bool ConfigFile::load(const std::string& path)
{
    // Key=value lines before the first header, or after a header that
    // repeats an earlier section, have no section and are dropped.
    ConfigSection* current = nullptr;
    const bool opened = ConfigText::forEachLine(path, [&](const std::string& line) {
        if (line[0] == '[') {
            // The name is the line without its first and last character, so
            // a header lacking its "]" loses its last letter.
            const std::string name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
            auto inserted = sections_.emplace(name, nullptr);
            if (inserted.second) {
                inserted.first->second = std::make_unique<ConfigSection>(name);
                current = inserted.first->second.get();
            } else {
                current = nullptr;
            }
            return;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos || !current)
            return;
        current->setValue(ConfigText::trim(line.substr(0, eq)), ConfigText::trim(line.substr(eq + 1)));
    });
    if (opened)
        path_ = path;
    return opened;
}

ConfigSection* ConfigFile::getSection(const std::string& name)
{
    auto it = sections_.find(name);
    return it == sections_.end() ? nullptr : it->second.get();
}

const ConfigSection* ConfigFile::getSection(const std::string& name) const
{
    auto it = sections_.find(name);
    return it == sections_.end() ? nullptr : it->second.get();
}
