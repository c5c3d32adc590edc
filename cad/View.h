#pragma once
// A DXF drawing named by path, loaded and fitted into a window, and drawn
// layer by layer onto a canvas. The plan owns one as its underlay.

#include "cad/Canvas.h"
#include "cad/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VorIRI {

class Dxf;
class Entity;
class Layer;
class Log;

class View {
public:
    explicit View(const std::string& path);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Creates "dxf.log", loads the file and fits its extents into the window;
    // false when the drawing was not loaded. A second call replaces the
    // drawing.
    bool initView(int width, int height, double originX, double originY);
    // Draws every visible layer, each re-projected first.
    void draw(Canvas& canvas);
    void show(bool visible);
    const std::vector<Layer*>& getLayers() const;
    Dxf* getDxf() const { return mDxf.get(); }
    // Window pixels per metre, handed to every entity as it is next drawn
    // (a zoom step then walks a large drawing once, in draw, not twice).
    void setActualScale(double scale);
    double getWidth() const { return mWidth; }
    double getHeight() const { return mHeight; }
    Vector2 getWindowOrg() const { return mWindowOrigin; }
    void move(int dx, int dy);
    void wheelScale(int delta, int x, int y);

    double getScale() const { return mScale; }
    const Vector2& getWorldToWindowOrg() const { return mWorldOrigin; }
    const std::string& getPath() const { return mPath; }

protected:
    void refreshWorldToWindowOrg();

private:
    int mWidth = 0;
    int mHeight = 0;
    int mAnchorPixelX = 0;
    int mAnchorPixelY = 0;
    std::unique_ptr<Dxf> mDxf;
    std::string mPath;
    double mScale = 1.0;
    Vector2 mAnchorWorld;
    Vector2 mWorldOrigin;
    bool mAnchored = false;
    bool mHasActualScale = false;
    // What draw() walks, per layer in the drawing's order: plain lines as
    // their model ends and pen (the bulk of a large drawing, drawn without
    // visiting their entities), every other entity as itself. Gathered again
    // whenever the drawing changed.
    struct DrawItem {
        Vector2 start, end;
        Rgb pen;
        Entity* entity = nullptr;   // null for a plain line
    };
    void gatherDrawList();
    // The model box whose lines may show on the canvas, through the
    // installed mapping; false when it cannot be told.
    struct Box {
        double x0, y0, x1, y1;
    };
    static bool shownModelBox(const Canvas& canvas, Box& box);
    static bool outside(const DrawItem& item, const Box& box);
    std::vector<std::vector<DrawItem>> mDrawList;
    const Dxf* mDrawListDxf = nullptr;
    std::uint64_t mDrawListChanges = 0;
    double mActualScale = 1.0;
    Vector2 mWindowOrigin;
    std::unique_ptr<Log> mLog;
};

} // namespace VorIRI
