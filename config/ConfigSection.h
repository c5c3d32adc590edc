#pragma once

#include <map>
#include <string>

// One "[name]" section of a configuration file: values by key.
class ConfigSection
{
public:
    explicit ConfigSection(std::string name) : name_(std::move(name)) {}

    const std::string& getName() const { return name_; }

    // Adds the pair; false and no change when the key is present already
    // (the first value of a key wins).
    bool setValue(const std::string& key, const std::string& value);
    // The value, or "" when the key is absent.
    std::string getValue(const std::string& key) const;

    const std::map<std::string, std::string>& values() const { return values_; }

private:
    std::string name_;
    std::map<std::string, std::string> values_;
};
