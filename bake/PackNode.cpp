/*
 * Packs charts into a binary tree of free areas. Each node covers w by h at (x, y). A leaf either
 * splits its area in two, or holds one chart in a new left child and leaves the rest to a new
 * right child. After packing, usedExtent and placeCharts walk the whole tree. A node deletes its
 * children but not its chart.
 */
#include "bake/PackNode.h"

#include "bake/Rectangle.h"

#include <algorithm>
#include <cmath>

namespace bake {

PackNode::~PackNode()
{
    delete left;
    delete right;
}

bool PackNode::insert(Rectangle* r)
{
    // An inner node never takes a chart itself; the left child is tried before the right.
    if (left || right) {
        if (left && left->insert(r))
            return true;
        return right && right->insert(r);
    }
    if (chart)
        return false;
    r->calcSize();
    const float dw = w - r->width, dh = h - r->height;
    if (dw > 0 && dh > 0) {
        // The split runs across the larger leftover. A 16 by 16 leaf given a 6 by 10 chart (dw 10,
        // dh 6) gets a 6 by 16 left and a 10 by 16 right. That left then has the chart's exact
        // width, so it holds the chart in a 6 by 10 child above a 6 by 6 remainder.
        if (dw > dh) {
            left = new PackNode(x, y, r->width, h);
            right = new PackNode(x + r->width, y, dw, h);
        } else {
            left = new PackNode(x, y, w, r->height);
            right = new PackNode(x, y + r->height, w, dh);
        }
        return left->insert(r);
    }
    // Heights match within 0.001, so the chart takes a slice of its own width; the right child
    // keeps the rest and may be zero wide.
    if (w >= r->width && std::fabs(dh) < 0.001f) {
        left = new PackNode(x, y, r->width, h);
        left->chart = r;
        right = new PackNode(x + r->width, y, dw, h);
        return true;
    }
    if (h >= r->height && std::fabs(dw) < 0.001f) {
        left = new PackNode(x, y, w, r->height);
        left->chart = r;
        right = new PackNode(x, y + r->height, w, dh);
        return true;
    }
    return false;
}

void PackNode::placeCharts(const Ogre::Vector2& extent)
{
    if (chart)
        chart->placeTexcoords(Ogre::Vector2(x, y), extent);
    if (left)
        left->placeCharts(extent);
    if (right)
        right->placeCharts(extent);
}

void PackNode::usedExtent(float& maxX, float& maxY) const
{
    if (chart) {
        maxX = std::max(maxX, x + w);
        maxY = std::max(maxY, y + h);
    }
    if (left)
        left->usedExtent(maxX, maxY);
    if (right)
        right->usedExtent(maxX, maxY);
}

} // namespace bake
