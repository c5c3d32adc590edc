#pragma once
#include <map>
#include <string>

// What a scan of a model folder found: every file below it by the folder
// that holds it, and the material script (the last one found). Empty files
// map when the folder holds no mesh or no material script.
struct ModelFolderScan {
    // folder path -> (file name -> folder path)
    std::map<std::string, std::map<std::string, std::string>> folderFiles;
    std::string materialFile;
    std::string materialFolder;

    bool found() const { return !folderFiles.empty(); }
    // The first folder of the scan that holds a file of this name; "" when none.
    std::string folderOf(const std::string& fileName) const;
};

// Lists every file below `folder`, sub-folders included. Only real folders
// are entered: a symbolic link is listed as a file and never followed, so a
// link loop cannot hold the scan. Unreadable folders are passed over.
ModelFolderScan scanModelFolder(const std::string& folder);
