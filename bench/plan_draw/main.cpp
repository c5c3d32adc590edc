// Full redraws of a 1,000-wall plan into a 1920x1080 picture, without and
// with a 10 MB DXF underlay, as the plan view does on every mouse move; then,
// with the underlay, frames while the view pans and while it zooms in the
// wheel's steps, each against the same frames with the underlay drawn afresh
// (a layer switched, which the plan keeps no picture for). Prints
// milliseconds per frame:
//   pan with underlay: A ms/frame; full redraw: B ms/frame
//   zoom with underlay: A ms/frame; full redraw: B ms/frame
// and the zoom frames with the underlay's lines drawn on one thread (as on a
// machine too busy to lend the drawing more).

#include "cad/Dxf.h"
#include "cad/Layer.h"
#include "cad/LineRaster.h"
#include "cad/View.h"
#include "plan2d/doc/I2DSceneDraw.h"
#include "platform/win_gui/ClientPicture.h"
#include "platform/win/MessageBox.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A grid of square rooms with a window and a door in every tenth wall.
void buildPlan(PlanModel& plan, int cells, float size)
{
    const float x0 = 60, y0 = 60;
    int n = 0;
    auto wall = [&](float ax, float ay, float bx, float by) {
        const int id = plan.addWallBetween({ax, ay}, {bx, by}, 12, 175);
        if (n++ % 10 == 0) {
            const float dx = bx - ax, dy = by - ay;
            plan.addWindowRecord(id, ax + dx * 0.3f, ay + dy * 0.3f, 12, 12, dx, dy);
            plan.addDoorRecord(id, ax + dx * 0.7f, ay + dy * 0.7f, 12, 12, -dx, -dy);
        }
    };
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c < cells; ++c) {
            wall(x0 + c * size, y0 + r * size, x0 + (c + 1) * size, y0 + r * size);
            wall(y0 + r * size, x0 + c * size, y0 + r * size, x0 + (c + 1) * size);
        }
}

// Random lines in millimetres over a 32 m by 18 m site until the file has
// `bytes` bytes.
std::size_t writeDxf(const std::string& path, std::size_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    auto pair = [&](int code, const std::string& value) { out << code << "\r\n" << value << "\r\n"; };
    pair(0, "SECTION");
    pair(2, "HEADER");
    pair(9, "$ACADVER");
    pair(1, "AC1009");
    pair(9, "$EXTMIN");
    pair(10, "0.0");
    pair(20, "0.0");
    pair(9, "$EXTMAX");
    pair(10, "32000.0");
    pair(20, "18000.0");
    pair(9, "$INSUNITS");
    pair(70, "4");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "TABLES");
    pair(0, "TABLE");
    pair(2, "LTYPE");
    pair(70, "1");
    pair(0, "LTYPE");
    pair(2, "CONTINUOUS");
    pair(70, "0");
    pair(3, "Solid line");
    pair(72, "65");
    pair(73, "0");
    pair(40, "0.0");
    pair(0, "ENDTAB");
    pair(0, "TABLE");
    pair(2, "LAYER");
    pair(70, "1");
    pair(0, "LAYER");
    pair(2, "PLAN");
    pair(70, "0");
    pair(62, "2");
    pair(6, "CONTINUOUS");
    pair(0, "LAYER");
    pair(2, "NOTES");
    pair(70, "0");
    pair(62, "3");
    pair(6, "CONTINUOUS");
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, 32000), y(0, 18000), step(-800, 800);
    std::size_t lines = 0;
    char buffer[32];
    auto number = [&](double v) {
        std::snprintf(buffer, sizeof buffer, "%.3f", v);
        return std::string(buffer);
    };
    while (static_cast<std::size_t>(out.tellp()) < bytes) {
        const double ax = x(random), ay = y(random);
        pair(0, "LINE");
        pair(8, "PLAN");
        pair(62, "2");
        pair(10, number(ax));
        pair(20, number(ay));
        pair(30, "0.0");
        pair(11, number(ax + step(random)));
        pair(21, number(ay + step(random)));
        pair(31, "0.0");
        ++lines;
    }
    // One line on the second layer, far outside the site: switching that
    // layer changes nothing in view but makes the underlay draw afresh.
    pair(0, "LINE");
    pair(8, "NOTES");
    pair(10, "-900000.0");
    pair(20, "-900000.0");
    pair(30, "0.0");
    pair(11, "-899000.0");
    pair(21, "-900000.0");
    pair(31, "0.0");
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return lines;
}

enum class Move { none, pan, zoom };

// Every frame pans the plan and the underlay by 5 units, back and forth, or
// zooms in a wheel step about the window's middle and back. With `afresh`
// the underlay's (empty) second layer is switched on or off before every
// frame, so its picture is drawn again. The slowest frame goes to `worst`.
double msPerFrame(I2DSceneDraw& doc, int frames, Move move = Move::none, bool afresh = false,
                  double* worst = nullptr)
{
    doc.draw(); // warm up
    VorIRI::Layer* notes = doc.underlay() && doc.underlay()->getLayers().size() > 1
                               ? doc.underlay()->getLayers()[1]
                               : nullptr;
    const float zoom = doc.zoom();
    double slowest = 0;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        const auto frame = Clock::now();
        if (move == Move::pan) {
            const int step = i % 2 == 0 ? 5 : -5;
            doc.setPan(doc.panX() + step, doc.panY());
            doc.setUnderlayPan(doc.underlayPanX() + step, doc.underlayPanY());
        } else if (move == Move::zoom) {
            doc.setZoom(i % 2 == 0 ? zoom * 1.2f : zoom);
        }
        if (afresh && notes)
            notes->show(!notes->isVisible());
        doc.draw();
        slowest = std::max(slowest, msSince(frame));
    }
    if (worst)
        *worst = slowest;
    if (notes)
        notes->show(true);
    doc.setZoom(zoom);
    return msSince(start) / frames;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // No windows here: messages go to stderr.
    win::setMessageBoxFunction([](const std::string& text, const std::string& caption, int) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return win::IDOK;
    });

    const auto folder = std::filesystem::temp_directory_path() / "nestiva-plan-draw";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder); // the DXF reader's log goes here

    ClientPicture picture(1920, 1080);
    I2DSceneDraw doc;
    doc.setWindow(&picture);
    buildPlan(doc.plan(), 22, 42);
    std::printf("plan: %zu walls, picture 1920x1080\n", doc.plan().walls().size());
    std::printf("redraw without underlay: %.2f ms/frame\n", msPerFrame(doc, 50));

    const std::string dxf = (folder / "underlay.dxf").string();
    const std::size_t lines = writeDxf(dxf, 10u * 1024 * 1024);
    // The drawing's centre lands on the plan point in the window's middle:
    // the plan's centre.
    const int centre = 60 + 11 * 42;
    doc.setPan(centre - 960, centre - 540);
    const auto loadStart = Clock::now();
    if (!doc.loadCadUnderlay(dxf)) {
        std::fprintf(stderr, "plan_draw: the underlay did not load\n");
        return 1;
    }
    std::printf("underlay: %.1f MB, %zu lines, loaded in %.0f ms, fitted at zoom %.2f\n",
                std::filesystem::file_size(dxf) / 1048576.0, lines, msSince(loadStart), doc.zoom());
    doc.setZoom(1.f);
    std::printf("redraw with underlay: %.2f ms/frame\n", msPerFrame(doc, 50));
    double worst = 0, worstFresh = 0;
    const double pan = msPerFrame(doc, 50, Move::pan, false, &worst);
    const double panFresh = msPerFrame(doc, 10, Move::pan, true, &worstFresh);
    std::printf("pan with underlay: %.2f ms/frame; full redraw: %.2f ms/frame\n", pan, panFresh);
    std::printf("  slowest frame: %.2f ms; full redraw: %.2f ms\n", worst, worstFresh);
    const double zoom = msPerFrame(doc, 10, Move::zoom, false, &worst);
    const double zoomFresh = msPerFrame(doc, 10, Move::zoom, true, &worstFresh);
    std::printf("zoom with underlay: %.2f ms/frame; full redraw: %.2f ms/frame\n", zoom, zoomFresh);
    std::printf("  slowest frame: %.2f ms; full redraw: %.2f ms\n", worst, worstFresh);
    // The underlay's lines on the drawing thread alone, as on a busy machine.
    VorIRI::LineRaster::setBands(1);
    const double zoomOne = msPerFrame(doc, 10, Move::zoom, false, &worst);
    VorIRI::LineRaster::setBands(0);
    std::printf("  on one thread: %.2f ms/frame; slowest frame: %.2f ms\n", zoomOne, worst);
    std::filesystem::remove_all(folder);
    return 0;
}
