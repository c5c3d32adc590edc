/*
 * Builds the configuration registry from a list file whose key=value lines each name a file.
 * Relative paths are joined to the list file's folder, and every file is loaded into a ConfigFile
 * kept under its key, so one key can hold several files.
 */
#include "config/ConfigManager.h"

#include "config/ConfigText.h"

namespace {

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // Keeps everything up to and including the last '/', so "/etc/app/Main.cfg" gives "/etc/app/"
    // and a bare "Main.cfg" gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

ConfigManager::ConfigManager(const std::string& listPath)
{
    // Equal keys keep their list-file order: a multimap inserts at the end
    // of the run of equal keys.
    std::multimap<std::string, std::string> entries;
    ConfigText::forEachLine(listPath, [&](const std::string& line) {
        const auto eq = line.find('=');
        // A line without '=' serves as both key and path, so "extra.cfg" registers itself under
        // "extra.cfg"; a line such as "=x" has an empty key and is dropped.
        const std::string key = eq == std::string::npos ? line : ConfigText::trim(line.substr(0, eq));
        const std::string path = eq == std::string::npos ? line : ConfigText::trim(line.substr(eq + 1));
        if (!key.empty())
            entries.emplace(key, path);
    });

    const std::string base = folderOf(listPath);
    for (const auto& entry : entries) {
        const std::string& path = entry.second;
        // A path starting with '/' or an empty path is passed on as it stands.
        const std::string full = path.empty() || path[0] == '/' ? path : base + path;
        files_.emplace(entry.first, std::make_unique<ConfigFile>(entry.first, full));
    }
}

ConfigManager::~ConfigManager() = default;

std::vector<ConfigFile*> ConfigManager::getConfigs(const std::string& key) const
{
    std::vector<ConfigFile*> result;
    // Order holds because both multimaps append equal keys at the end of their run.
    auto range = files_.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        result.push_back(it->second.get());
    return result;
}
