// plan_render PLAN.txt OUT.png [UNDERLAY.dxf]: draws a plan text file, over
// an optional DXF underlay, into a PNG as the plan view shows it, without a
// display. The plan is centred in the picture and zoomed out if it does not
// fit. Exits 1 when the plan or the underlay cannot be read or the picture
// cannot be written, 2 on wrong arguments.

#include "plan2d/PlanFile.h"
#include "plan2d/doc/I2DSceneDraw.h"
#include "platform/win_gui/ClientPicture.h"
#include "platform/win/MessageBox.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kMargin = 40.f;

// Zoom and pan that show every corner of the plan; the underlay follows the
// pan, as it does in the plan view.
void frame(I2DSceneDraw& doc)
{
    const auto& corners = doc.plan().corners();
    if (corners.empty())
        return;
    float minX = corners.begin()->second.x, maxX = minX;
    float minY = corners.begin()->second.y, maxY = minY;
    for (const auto& [id, c] : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const float fit = std::min((kWidth - 2 * kMargin) / std::max(1.f, maxX - minX),
                               (kHeight - 2 * kMargin) / std::max(1.f, maxY - minY));
    doc.setZoom(std::min(1.f, fit));
    const PlanTransform& t = doc.transform();
    const int x = static_cast<int>(std::lround((minX + maxX) / 2 - t.centreX()));
    const int y = static_cast<int>(std::lround((minY + maxY) / 2 - t.centreY()));
    doc.setUnderlayPan(doc.underlayPanX() + x - doc.panX(), doc.underlayPanY() + y - doc.panY());
    doc.setPan(x, y);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: plan_render PLAN.txt OUT.png [UNDERLAY.dxf]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // No windows here: messages go to stderr.
    win::setMessageBoxFunction([](const std::string& text, const std::string& caption, int) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return win::IDOK;
    });

    I2DSceneDraw doc;
    PlanReadResult detail;
    if (!loadPlanFile(doc.plan(), argv[1], &detail)) {
        std::fprintf(stderr, "plan_render: cannot read plan %s (line %d: %s)\n", argv[1],
                     detail.line, detail.message.c_str());
        return 1;
    }
    ClientPicture picture(kWidth, kHeight);
    doc.setWindow(&picture);
    // The drawing's centre lands on the plan's origin, as on the view's first paint.
    if (argc == 4 && !doc.loadCadUnderlay(argv[3])) {
        std::fprintf(stderr, "plan_render: cannot read underlay %s\n", argv[3]);
        return 1;
    }
    frame(doc);
    doc.draw();
    if (!picture.image().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "plan_render: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
