/*
 * Walks a model folder depth first with an explicit stack, filing every non-folder entry under the
 * folder that holds it. Along the way it remembers whether any extension contains "mesh" and which
 * file with "material" in its extension was seen last. A scan that lacks either is reset to empty,
 * so found() reports false. folderOf() then looks names up across the filed folders.
 */
#include "resource_library/add/ModelFolderScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

// Returns the extension without its dot: "a.b.material" gives "material"; a name with no dot gives
// "".
std::string extensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Files of one folder in name order and its real sub-folders.
void listFolder(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& folders)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        const std::string path = folder + "/" + name;
        // lstat does not follow links, so a link to a folder is listed as a file. An entry that
        // vanished or cannot be read is skipped.
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            folders.push_back(path);
        else
            files.push_back(name);
    }
    ::closedir(dir);
    // Directory order differs between file systems: name order keeps "the last script" stable.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
}

}  // namespace

std::string ModelFolderScan::folderOf(const std::string& fileName) const
{
    // std::map orders folders by path, so "first" means the lexicographically smallest folder path
    // holding the name.
    for (const auto& folder : folderFiles) {
        auto it = folder.second.find(fileName);
        if (it != folder.second.end())
            return it->second;
    }
    return std::string();
}

ModelFolderScan scanModelFolder(const std::string& top)
{
    ModelFolderScan scan;
    bool mesh = false;
    bool material = false;
    std::vector<std::string> pending{top};
    while (!pending.empty()) {
        const std::string folder = pending.back();
        pending.pop_back();
        std::vector<std::string> files;
        std::vector<std::string> folders;
        listFolder(folder, files, folders);
        // operator[] creates the entry; a folder with no files is erased again below.
        auto& here = scan.folderFiles[folder];
        for (const std::string& file : files) {
            here[file] = folder;
            const std::string ext = extensionOf(file);
            if (ext.find("mesh") != std::string::npos)
                mesh = true;
            if (ext.find("material") != std::string::npos) {
                material = true;
                // Overwritten on each match, so the last material file in visit order wins.
                scan.materialFile = file;
                scan.materialFolder = folder;
            }
        }
        if (here.empty())
            scan.folderFiles.erase(folder);
        // Sub-folders are pushed in reverse, so the sorted list pops in name order.
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
    }
    // Both a mesh and a material script are needed.
    if (!mesh || !material)
        scan = ModelFolderScan();
    return scan;
}
