#pragma once
// Copies of the shipped working folder for tests and benches that talk to a
// collaboration server: pointed at the server's address, and with one library
// resource taken out when the copy must lack it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace workfolder {

inline std::string text(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write(const std::filesystem::path& p, const std::string& s)
{
    std::ofstream(p, std::ios::binary) << s;
}

// Takes every file whose name holds `stem` out of the folder, with its lines
// in the registry and `relationNode` (as "<1(FOLDER NAME)>") in the tree.
inline void dropResource(const std::filesystem::path& to, const std::string& stem, const std::string& relationNode)
{
    for (auto& e : std::filesystem::recursive_directory_iterator(to))
        if (e.is_regular_file() && e.path().filename().string().find(stem) != std::string::npos)
            std::filesystem::remove(e.path());
    std::string reg = text(to / "library/resourceMag.txt");
    std::vector<std::string> descs, names;
    std::size_t pos = reg.find("\r\n") + 2;
    while (pos < reg.size()) {
        std::size_t end = reg.find("\r\n", pos);
        std::string line = reg.substr(pos, end - pos);
        pos = end == std::string::npos ? reg.size() : end + 2;
        if (line.empty() || line.find(stem) != std::string::npos)
            continue;
        (std::count(line.begin(), line.end(), ' ') == 3 ? descs : names).push_back(line);
    }
    std::string out = std::to_string(descs.size()) + " " + std::to_string(names.size()) + " 0\r\n";
    for (const auto* list : {&descs, &names})
        for (const auto& l : *list)
            out += l + "\r\n";
    write(to / "library/resourceMag.txt", out);
    std::string rel = text(to / "library/relation.txt");
    if (rel.find(relationNode) != std::string::npos)
        rel.erase(rel.find(relationNode), relationNode.size());
    write(to / "library/relation.txt", rel);
}

// A copy of the shipped working folder whose server is `ip`.
inline void copyWorkingFolder(const std::filesystem::path& to, const std::string& ip)
{
    std::filesystem::copy(NESTIVA_MEDIA_DIR, to, std::filesystem::copy_options::recursive);
    std::string cfg = text(to / "netConnect.cfg");
    cfg.replace(cfg.find("IpPort=127.0.0.1"), 16, "IpPort=" + ip);
    write(to / "netConnect.cfg", cfg);
}

} // namespace workfolder
