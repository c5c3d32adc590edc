/*
 * Packs charts into a square atlas that starts at 16 texels. The constructor sorts the charts
 * largest area first, and pack inserts them in that order into a PackNode tree. Whenever one does
 * not fit, the tree is rebuilt and packing restarts from the first chart. Each failure doubles the
 * side up to 1024. From then on, each failure shrinks every triangle's coordinates by kShrink
 * instead, until the total shrink would drop below 1/16.
 */
#include "bake/RectanglePacker.h"

#include "bake/PackNode.h"
#include "bake/Rectangle.h"
#include "bake/Triangle.h"

#include <algorithm>
#include <cmath>

namespace bake {

RectanglePacker::RectanglePacker(const std::vector<Rectangle*>& input) : charts(input)
{
    root = new PackNode(0, 0, atlasWidth, atlasHeight);
    // Sizes must be known before sorting because the sort key is width times height. stable_sort
    // keeps charts of equal area in input order.
    for (Rectangle* r : charts)
        r->calcSize();
    std::stable_sort(charts.begin(), charts.end(),
                     [](const Rectangle* l, const Rectangle* r) { return l->width * l->height > r->width * r->height; });
}

RectanglePacker::~RectanglePacker() { delete root; }

void RectanglePacker::scaleTexcoords(float factor)
{
    for (Triangle* t : triangles)
        t->scaleTexcoord(factor);
}

bool RectanglePacker::pack(unsigned& width, unsigned& height)
{
    triangles.clear();
    for (Rectangle* r : charts)
        triangles.insert(triangles.end(), r->triangles.begin(), r->triangles.end());

    // Each chart keeps a 6-texel border however far it shrinks: too many never fit.
    if (charts.size() * 36.0 > 1024.0 * 1024.0)
        return false;
    constexpr float kShrink = 0.99902344f;
    float shrunk = 1.0f;
    size_t i = 0;
    while (i < charts.size()) {
        if (root->insert(charts[i])) {
            ++i;
            continue;
        }
        delete root;
        if (std::fabs(atlasWidth - 1024) < 0.001f && std::fabs(atlasHeight - 1024) < 0.001f) {
            // Charts whose borders alone overflow the largest atlas never fit: stop.
            if (shrunk * kShrink < 1.0f / 16) {
                root = new PackNode(0, 0, atlasWidth, atlasHeight);
                return false;
            }
            shrunk *= kShrink;
            scaleTexcoords(kShrink);
            for (Rectangle* r : charts)
                r->sized = false;
        } else {
            atlasWidth *= 2;
            atlasHeight = atlasWidth;
        }
        root = new PackNode(0, 0, atlasWidth, atlasHeight);
        i = 0;
    }
    float maxX = -1, maxY = -1;
    root->usedExtent(maxX, maxY);
    // Corners are divided by the used extent, not the atlas side, so they span only the filled
    // part.
    if (maxX > 0 && maxY > 0)
        root->placeCharts(Ogre::Vector2(maxX, maxY));
    width = static_cast<unsigned>(atlasWidth);
    height = static_cast<unsigned>(atlasHeight);
    return true;
}

} // namespace bake
