#pragma once

#include <string>

// Picture formats a view can be saved as.
enum class ImageFormat { Bmp, Png, Jpeg };

// Amends a picture path and picks its format from the extension of the file
// name (the text after the last '/'; a '.' in a folder name never counts):
// no '.' appends ".bmp", a trailing '.' appends "bmp"; "bmp", "png", "jpg" and
// "jpeg" (any case) keep the path; any other extension is replaced by ".bmp".
ImageFormat chooseImageEncoder(std::string& path);

// The capture dialog's filters: 1 bmp, 2 png, 3 jpeg (1-based, as the file
// dialog numbers them); any other index is bmp.
const char* captureFilterExtension(int filterIndex);
// The capture path for a chosen file: when its file name holds no '.', the
// chosen filter's extension is appended; else it is kept.
std::string captureFileName(const std::string& chosen, int filterIndex);

// The MIME type of a format ("image/bmp", "image/png", "image/jpeg").
const char* imageMimeType(ImageFormat format);
