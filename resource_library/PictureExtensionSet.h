#pragma once
#include <set>
#include <string>

// Extensions of files a package stores unchanged because they are compressed
// already ("jpg", "jpeg", "png"; compared byte for byte, so "PNG" is not one).
class PictureExtensionSet {
public:
    static PictureExtensionSet& getInstance();
    PictureExtensionSet();

    // The text after the last '.' of the path ("" without one).
    static std::string extensionOf(const std::string& path);
    // Whether the body of this file is stored raw.
    bool isRaw(const std::string& path) const;

    std::set<std::string> extensions;
    // When false every body is compressed.
    bool storeRaw = true;
};
