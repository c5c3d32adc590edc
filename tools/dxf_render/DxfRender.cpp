/*
 * Draws a DXF drawing into a PNG that fits the picture. The view is first drawn into a recording
 * canvas with every coordinate multiplied by 1000 to measure its extent. A scale and offset are
 * then chosen that fit the drawing inside a 20-pixel margin and centre it, and the view is drawn
 * again with that transform through a QPainter onto a white image. The transform is one function
 * shared by all entities through Entity::setWorldTowindowFun, so it is cleared before loading and
 * again after drawing. Layer and entity counts are gathered only after the picture is saved.
 */
#include "tools/dxf_render/DxfRender.h"

#include "cad/Block.h"
#include "cad/Dxf.h"
#include "cad/Entity.h"
#include "cad/Layer.h"
#include "cad/QPainterCanvas.h"
#include "cad/RecordingCanvas.h"
#include "cad/View.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dxfrender {

namespace {

struct Bounds {
    // Starts inverted, with max below min, so empty() stays true until the first finite point is
    // added.
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();

    // Each point goes through the recorded call's own matrix, so the bounds hold where the call
    // drew, not its raw arguments; points that map to infinity or NaN are skipped.
    void add(const VorIRI::CanvasMatrix& m, double x, double y)
    {
        double px, py;
        m.map(x, y, px, py);
        if (!std::isfinite(px) || !std::isfinite(py))
            return;
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    }
    bool empty() const { return minX > maxX; }
};

// What the drawing covers when drawn in metres (one "pixel" per metre).
Bounds measure(VorIRI::View& view)
{
    VorIRI::RecordingCanvas recorder;
    view.draw(recorder);
    Bounds b;
    for (const auto& call : recorder.shapes()) {
        // For arcs, all four corners of the rectangle spanned by the first four arguments are
        // added, which measures the arc by that rectangle rather than by its curve.
        if (call.op == "arc" || call.op == "arcI") {
            const auto& a = call.args;
            b.add(call.matrix, a[0], a[1]);
            b.add(call.matrix, a[0] + a[2], a[1]);
            b.add(call.matrix, a[0], a[1] + a[3]);
            b.add(call.matrix, a[0] + a[2], a[1] + a[3]);
        } else {
            for (const auto& p : call.points)
                b.add(call.matrix, p.x, p.y);
        }
    }
    return b;
}

} // namespace

Result render(const std::string& dxfPath, const std::string& pngPath, int width, int height)
{
    Result result;
    VorIRI::View view(dxfPath);
    // Cleared so that initView runs without a transform left by an earlier render call.
    VorIRI::Entity::setWorldTowindowFun(boost::function<void(double&, double&)>());
    if (!view.initView(100, 100, 0.0, 0.0)) {
        result.message = view.getDxf() && !view.getDxf()->getLoadError().empty() ? view.getDxf()->getLoadError()
                                                                                 : "the drawing was not loaded";
        return result;
    }
    // Measure at a large scale so that integer rounding is negligible.
    const double probe = 1000.0;
    // The factor 1000 only scales the measured numbers; they are divided by probe again below, so
    // the spans come out in metres.
    VorIRI::Entity::setWorldTowindowFun([probe](double& x, double& y) {
        x *= probe;
        y *= probe;
    });
    view.setActualScale(probe);
    Bounds b = measure(view);

    const double margin = 20.0;
    double scale = 1.0;   // pixels per metre
    double offsetX = 0.0, offsetY = 0.0;
    // When nothing was measured, scale 1 and zero offsets are kept, and the drawing is drawn with
    // an identity transform.
    if (!b.empty()) {
        // Spans are floored at 1e-9 so a drawing reduced to a point or to an axis-parallel line
        // does not divide by zero. Example: 10 m by 5 m in 1600x1200 gives min(1560/10, 1160/5) =
        // 156 pixels per metre, so x fills the width and y gets (1160 - 780) / 2 = 190 spare
        // pixels on each side.
        const double spanX = std::max((b.maxX - b.minX) / probe, 1e-9);
        const double spanY = std::max((b.maxY - b.minY) / probe, 1e-9);
        scale = std::min((width - 2 * margin) / spanX, (height - 2 * margin) / spanY);
        // The offsets move the drawing's minimum corner to the start of the area inside the margin
        // and centre the fitted size within that area.
        offsetX = margin + ((width - 2 * margin) - spanX * scale) / 2 - b.minX / probe * scale;
        offsetY = margin + ((height - 2 * margin) - spanY * scale) / 2 - b.minY / probe * scale;
    }
    VorIRI::Entity::setWorldTowindowFun([scale, offsetX, offsetY](double& x, double& y) {
        x = x * scale + offsetX;
        y = y * scale + offsetY;
    });
    view.setActualScale(scale);

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        VorIRI::QPainterCanvas canvas(painter);
        view.draw(canvas);
    }
    // Cleared again so the fitted transform does not stay behind for later users of Entity.
    VorIRI::Entity::setWorldTowindowFun(boost::function<void(double&, double&)>());
    if (!image.save(QString::fromStdString(pngPath), "PNG")) {
        result.message = "cannot write " + pngPath;
        return result;
    }
    result.ok = true;
    result.width = width;
    result.height = height;
    // Counts every layer and the entities of all blocks on it; these counts are only set when the
    // save succeeded.
    for (VorIRI::Layer* layer : view.getLayers()) {
        ++result.layers;
        for (VorIRI::Block* block : layer->getBlocks())
            result.entities += block->getEntities().size();
    }
    return result;
}

} // namespace dxfrender
