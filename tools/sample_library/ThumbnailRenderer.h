#pragma once

#include "tools/sample_library/ModelGeometry.h"

#include <QColor>
#include <QImage>

#include <vector>

// A small software renderer for model previews: flat-shaded triangles drawn
// back to front in a three-quarter view from the front left and above, the
// model fitted into the picture with a margin.
namespace thumbnail_renderer {

// `colours` holds one colour per material of the model.
QImage render(const ModelGeometry& model, const std::vector<QColor>& colours, int size = 200);

} // namespace thumbnail_renderer
