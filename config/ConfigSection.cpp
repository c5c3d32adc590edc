/*
 * Stores one section's key-value pairs; the first value given for a key is kept.
 */
#include "config/ConfigSection.h"

bool ConfigSection::setValue(const std::string& key, const std::string& value)
{
    return values_.emplace(key, value).second;
}

std::string ConfigSection::getValue(const std::string& key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}
