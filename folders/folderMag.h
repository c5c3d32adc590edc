#pragma once

#include <cstdio>
#include <map>
#include <string>

// The folder table: in which folder each kind of resource lives, by type name
// (looked up without regard to ASCII case) and by type id. Read once from
// "folderMag.dat" in the working folder, then only looked up.
class folderMag {
public:
    // The one process-wide table, created empty on the first call, never freed.
    static folderMag& Instance();

    folderMag() = default;
    folderMag(const folderMag&) = default;
    folderMag& operator=(const folderMag&) = default;
    virtual ~folderMag() = default;

    // Remembers `base` as the base folder and reads base + "/" + file on top
    // of what the table holds (a repeated key is replaced, others are kept).
    void Init(const std::string& base, const std::string& file);
    // Reads "folderMag.dat" from the current folder; the base folder stays.
    void Init();

    // Reads one record at the stream's position and enters it. False, with
    // nothing entered, when the record is malformed or cut short (a length
    // below 0 or above 500, a number that cannot be read, the end of file).
    bool readLine(FILE* file);

    // The folder of a type id or type name, "" when not in the table.
    std::string getFolder(int id) const;
    std::string getFolder(const std::string& name) const;
    // The type id of a type name, 0 when not in the table.
    int getResourceType(std::string name) const;
    // The type's folder followed by `name` when something of that path exists
    // ('*' and '?' match as wild cards), else "". A relative path is looked
    // for under the base folder.
    std::string getFolderAndName(const std::string& name, const std::string& type) const;

    // Every type id with its full folder path (base folder, '/', folder).
    std::map<int, std::string> getFolderPaths() const;

    const std::string& getBaseFolder() const { return mBase; }

    static constexpr std::size_t maxTextLength = 500;

protected:
    // base folder + "/" + folder (the folder alone when there is no base).
    std::string getGfolderFile(const std::string& folder) const;

private:
    void readFile(const std::string& path);

    std::string mBase;
    std::map<int, std::string> mFoldersById;
    std::map<std::string, std::string> mFoldersByName;
    std::map<std::string, int> mIdsByName;
};
