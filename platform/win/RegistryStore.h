#pragma once

#include <map>
#include <string>
#include <vector>

namespace win {

// The registry as a key store: keys are '\'-separated paths, each with named
// string values (the default value has the empty name). The store lives in one
// UTF-8 file; every change rewrites it through a temporary file and a rename,
// so a crash never leaves half a store.
class RegistryStore
{
public:
    // The store file in the user's configuration folder
    // ($XDG_CONFIG_HOME/nestiva/registry, else ~/.config/nestiva/registry).
    static std::string defaultPath();

    // Reads the file; a missing file is an empty store.
    explicit RegistryStore(std::string path = defaultPath());

    bool keyExists(const std::string& key) const;
    // Creates the key (and the keys above it); false when the store cannot be written.
    bool createKey(const std::string& key);
    // Deletes the key, its values and every key below it.
    bool deleteKey(const std::string& key);
    // Writes a value, creating the key; false when the store cannot be written.
    bool setValue(const std::string& key, const std::string& name, const std::string& data);
    // False when the key or the value is absent.
    bool getValue(const std::string& key, const std::string& name, std::string& data) const;
    // Sub-keys directly below a key, in name order.
    std::vector<std::string> subKeys(const std::string& key) const;

    const std::string& path() const { return path_; }

private:
    bool load();
    bool save() const;

    std::string path_;
    // key -> value name -> data; a key without values still has an entry.
    std::map<std::string, std::map<std::string, std::string>> keys_;
};

} // namespace win
