#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// Procedural pictures of the sample library: every one is periodic over its
// size, so it tiles without seams, and the same on every run (fixed seeds).
namespace sample_textures {

constexpr int kSize = 512;

// Kinds: "fabric", "wood", "plank", "parquet", "tiles", "marble", "carpet",
// "metal", "stripes", "damask", "checks", "leaves", "linen", "dots".
// An unknown kind gives a plain picture of the colour.
QImage make(const QString& kind, const QColor& base, const QColor& accent, unsigned seed);

// The mean colour of a picture (for flat-shaded previews).
QColor meanColour(const QImage& image);

} // namespace sample_textures
