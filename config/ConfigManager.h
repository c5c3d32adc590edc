#pragma once

#include "config/ConfigFile.h"
#include "bus/Singleton.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The program's configuration: the files that the list file ("Main.cfg")
// names by key, read once at start-up and kept for the life of the process.
class ConfigManager : public Singleton<ConfigManager>
{
public:
    // Reads the list file and loads every file it names. Relative paths are
    // taken from the list file's folder, which is the working folder for
    // "Main.cfg". A list file that cannot be read leaves the manager empty.
    explicit ConfigManager(const std::string& listPath);
    ~ConfigManager();

    // The files registered under exactly this key, in list-file order; empty
    // when there is none. The files stay the manager's.
    std::vector<ConfigFile*> getConfigs(const std::string& key) const;

private:
    std::multimap<std::string, std::unique_ptr<ConfigFile>> files_;
};
