#pragma once

#include "tools/sample_library/ModelGeometry.h"

#include <QColor>
#include <QString>

#include <string>
#include <vector>

// What the sample library holds: the category tree, the furniture models
// with their materials, the wallpaper and floor pictures, and the flat.
namespace sample_catalogue {

struct Folder
{
    int id;
    std::string name;
    int parent; // 0 for a top-level folder
};

struct Material
{
    std::string suffix; // material and texture names: "nestiva_" slug "_" suffix
    QString texture;    // a kind of sample_textures::make
    QColor base, accent;
};

struct Model
{
    std::string slug;
    std::string caption;
    int folder;
    std::vector<Material> materials;
    ModelGeometry geometry;
};

struct Picture
{
    std::string slug;
    std::string caption;
    int folder;
    QString texture;
    QColor base, accent;
};

std::vector<Folder> folders();
std::vector<Model> models();
std::vector<Picture> pictures();

// The flat's caption and slug.
constexpr const char* kFlatSlug = "flat";
constexpr const char* kFlatCaption = "样板户型";
constexpr int kFlatFolder = 10001;

} // namespace sample_catalogue
