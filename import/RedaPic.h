#pragma once

#include "import/FileCopier.h"
#include "import/NamePair.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessel {
class SerializePicDesc;
}

namespace Reda {

// Imports a picture: copies it into the library under a new name and fills
// its picture description.
class RedaPic {
public:
    RedaPic(const std::string& picFile, const std::string& picFolder, const std::string& picDescPath);
    ~RedaPic();

    RedaPic(const RedaPic&) = delete;
    RedaPic& operator=(const RedaPic&) = delete;

    // Appends the picture's pair (the list is not emptied first); always true.
    bool getNamePairs(std::vector<NamePair>& pairs);

    // Copies the picture of the first pair to its new path and name and
    // records the new name in the description. False when the list is
    // empty, or the picture is missing or could not be copied.
    bool import(const std::vector<NamePair>& pairs);

    // Copies each pair's file that exists to its new path and name.
    std::vector<CopyResult> doCopy(const std::vector<NamePair>& pairs);

    void addProperty(const std::string& key, const std::string& value);

    // Writes the picture description; false when it cannot be written.
    bool save();

    // Why the last import or save failed ("" after a success).
    const std::string& getLastError() const { return mLastError; }

protected:
    void addPicInfo(const std::string& name, const std::string& file);

private:
    std::unique_ptr<Tessel::SerializePicDesc> mPicDesc;
    std::string mPicFile;
    std::string mPicFolder;
    std::string mLastError;
};

} // namespace Reda
