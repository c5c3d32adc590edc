/*
 * Works out picture file names and formats. chooseImageEncoder rewrites a save path so that its
 * extension names a known format. captureFileName adds the extension of the chosen dialog filter.
 * imageMimeType names each format's type. All of them decide what counts as an extension through
 * extensionDot.
 */
#include "app/ImageFileName.h"

#include <algorithm>
#include <cctype>

namespace {

// Index of the file name's last '.', or npos.
std::size_t extensionDot(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // A dot before the last slash is in a folder name. For example, "a.b/c" has its dot at 1 and
    // its slash at 3, so it has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

} // namespace

ImageFormat chooseImageEncoder(std::string& path)
{
    std::size_t dot = extensionDot(path);
    if (dot == std::string::npos) {
        path += ".bmp";
        return ImageFormat::Bmp;
    }
    // A path ending in "." already has its dot, so only the letters are added: "shot." becomes
    // "shot.bmp".
    if (dot + 1 == path.size()) {
        path += "bmp";
        return ImageFormat::Bmp;
    }
    std::string ext = path.substr(dot + 1);
    // The comparison ignores case, but the path keeps its own spelling: "view.PNG" is returned
    // unchanged as Png.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "bmp")
        return ImageFormat::Bmp;
    if (ext == "png")
        return ImageFormat::Png;
    if (ext == "jpg" || ext == "jpeg")
        return ImageFormat::Jpeg;
    // An unknown extension is cut at the dot and replaced: "view.gif" becomes "view.bmp".
    path.erase(dot);
    path += ".bmp";
    return ImageFormat::Bmp;
}

const char* captureFilterExtension(int filterIndex)
{
    switch (filterIndex) {
    case 2: return ".png";
    case 3: return ".jpeg";
    default: return ".bmp";
    }
}

std::string captureFileName(const std::string& chosen, int filterIndex)
{
    // Any extension the user typed is kept, even one no encoder knows; only a name without one
    // gets the filter's extension.
    if (extensionDot(chosen) != std::string::npos)
        return chosen;
    return chosen + captureFilterExtension(filterIndex);
}

const char* imageMimeType(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Png: return "image/png";
    case ImageFormat::Jpeg: return "image/jpeg";
    default: return "image/bmp";
    }
}
