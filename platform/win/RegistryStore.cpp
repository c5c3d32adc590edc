/*
 * Keeps a tree of '\'-separated keys with named string values in memory and mirrors it to a
 * tab-separated text file. The constructor loads the file once. Every changing call edits the
 * ordered map and then rewrites the whole file through save; reads consult only the map. Parent
 * keys get their own map entries, so subKeys and deleteKey can work by prefix comparison over the
 * map.
 */
#include "platform/win/RegistryStore.h"

#include "platform/win/AtomicFile.h"

#include "platform/win/UserFolders.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace win {

namespace {

// One line per key ("K\t<key>") and per value ("V\t<key>\t<name>\t<data>");
// tab, line break and backslash are escaped.
std::string escape(const std::string& s)
{
    // Doubling the backslash keeps the format reversible: a real tab is written as \t, while a
    // literal backslash followed by t becomes \\t.
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        // Every tab ends a field, so adjacent tabs give an empty field and a line without tabs
        // gives one field; "V\tk\t\tx" splits into V, k, empty, x, which keeps an empty value name
        // intact.
        parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return parts;
        start = tab + 1;
    }
}

bool isBelow(const std::string& key, const std::string& parent)
{
    // The separator check stops "A\BC" from counting as below "A\B"; a key is never below itself.
    return key.size() > parent.size() && key.compare(0, parent.size(), parent) == 0 && key[parent.size()] == '\\';
}

} // namespace

std::string RegistryStore::defaultPath()
{
    return userFolder("XDG_CONFIG_HOME", "/.config") + "/nestiva/registry";
}

RegistryStore::RegistryStore(std::string path) : path_(std::move(path))
{
    load();
}

bool RegistryStore::load()
{
    // The map is cleared before opening, so a missing file leaves an empty store and returns
    // false.
    keys_.clear();
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> parts = splitTabs(line);
        // Lines of any other shape are skipped; a K line only makes sure the key has an entry.
        if (parts.size() == 2 && parts[0] == "K")
            keys_[unescape(parts[1])];
        else if (parts.size() == 4 && parts[0] == "V")
            keys_[unescape(parts[1])][unescape(parts[2])] = unescape(parts[3]);
    }
    return true;
}

bool RegistryStore::save() const
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path_);
    // Any error from creating folders goes into ec and is not reported here.
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    std::ostringstream out;
    for (const auto& [key, values] : keys_) {
        // Every key gets its K line even when it has values, so keys without values survive a
        // reload; the map order sorts the file by key, then by value name.
        out << "K\t" << escape(key) << '\n';
        for (const auto& [name, data] : values)
            out << "V\t" << escape(key) << '\t' << escape(name) << '\t' << escape(data) << '\n';
    }
    std::string error;
    return writeFileAtomically(path_, out.str(), error);
}

bool RegistryStore::keyExists(const std::string& key) const
{
    return keys_.count(key) != 0;
}

bool RegistryStore::createKey(const std::string& key)
{
    if (key.empty())
        return false;
    // Registers each ancestor: for "A\B\C" the loop adds "A" and "A\B" before the key itself.
    for (std::size_t pos = key.find('\\'); pos != std::string::npos; pos = key.find('\\', pos + 1))
        keys_[key.substr(0, pos)];
    keys_[key];
    return save();
}

bool RegistryStore::deleteKey(const std::string& key)
{
    bool found = false;
    for (auto it = keys_.begin(); it != keys_.end();) {
        // Removes the key and all its descendants in one pass; erase returns the next iterator, so
        // the walk continues.
        if (it->first == key || isBelow(it->first, key)) {
            it = keys_.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    // If nothing matched, no write happens and the result is false; otherwise it is whether the
    // file could be rewritten.
    return found && save();
}

bool RegistryStore::setValue(const std::string& key, const std::string& name, const std::string& data)
{
    if (key.empty())
        return false;
    for (std::size_t pos = key.find('\\'); pos != std::string::npos; pos = key.find('\\', pos + 1))
        keys_[key.substr(0, pos)];
    // A value of the same name is overwritten.
    keys_[key][name] = data;
    return save();
}

bool RegistryStore::getValue(const std::string& key, const std::string& name, std::string& data) const
{
    auto k = keys_.find(key);
    if (k == keys_.end())
        return false;
    auto v = k->second.find(name);
    if (v == k->second.end())
        return false;
    data = v->second;
    return true;
}

std::vector<std::string> RegistryStore::subKeys(const std::string& key) const
{
    std::vector<std::string> out;
    for (const auto& entry : keys_) {
        // Only direct children count: the rest after "key\" must hold no further separator. For
        // "A", the entry "A\B" yields "B", but "A\B\C" yields nothing.
        if (isBelow(entry.first, key) && entry.first.find('\\', key.size() + 1) == std::string::npos)
            out.push_back(entry.first.substr(key.size() + 1));
    }
    return out;
}

} // namespace win
