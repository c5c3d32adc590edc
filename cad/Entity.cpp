/*
 * Holds the placement shared by all entities. The constructor fixes the drawing centre and the
 * view origin, and it moves the first INSERT level's insert point into world coordinates, the same
 * way toModel treats a plain point. The two convertToWindow forms map model points to window
 * pixels, and beginInsert sets the transform for drawing within one INSERT level. The view, the
 * change counter and the world-to-window function are static and shared, so setView must come
 * before entities are made for mOrigin to hold the view's origin.
 */
#include "cad/Entity.h"

#include "cad/Block.h"
#include "cad/Dxf.h"
#include "cad/Layer.h"
#include "cad/View.h"

#include <cmath>

namespace VorIRI {

View* Entity::mView = nullptr;
std::uint64_t Entity::mChanges = 0;
boost::function<void(double&, double&)> Entity::mWorldToWindowFun;

Entity::Entity(const std::string& name, int type, Block* block, const std::vector<TransParam>& stack)
    : mName(name), mType(type), mBlock(block), mStack(stack)
{
    // The drawing is reached through the block's parent; without one the centre stays zero.
    const Dxf* dxf = (block && block->getParent()) ? block->getParent()->getParent() : nullptr;
    // With EXTMIN (0, 0) and EXTMAX (1000, 500) in millimetres, the centre is (0.5, 0.25) metres.
    if (dxf)
        mCentre = (dxf->getEXTMAX() + dxf->getEXTMIN()) / 2.0 * dxf->getUnitFactor();
    if (mView)
        mOrigin = mView->getWindowOrg();
    if (!mStack.empty()) {
        const double f = getMetrics();
        TransParam& first = mStack.front();
        // With f 0.001, insertX 1000, centre x 0.5 and origin x 0, x becomes 0.5; y is flipped
        // about the origin as toModel does.
        const double x = f * first.insertX - mCentre.x + mOrigin.x;
        const double y = mOrigin.y - (f * first.insertY - mCentre.y);
        first.insertX = x;
        first.insertY = y;
    }
}

Entity::~Entity() = default;

void Entity::setWorldTowindowFun(boost::function<void(double&, double&)> fun) { mWorldToWindowFun = fun; }

void Entity::setView(View* view) { mView = view; }

double Entity::getMetrics() const
{
    const Dxf* dxf = (mBlock && mBlock->getParent()) ? mBlock->getParent()->getParent() : nullptr;
    // Without a drawing, units are taken as millimetres.
    return dxf ? dxf->getUnitFactor() : 0.001;
}

Vector2 Entity::convertToWindow(const Vector2& point) const
{
    Vector2 p = point;
    // With no function installed the point comes back unchanged.
    if (mWorldToWindowFun)
        mWorldToWindowFun(p.x, p.y);
    return p;
}

Vector2 Entity::convertToWindow(int, int height, const Vector2& point, const Vector2& origin, double scale) const
{
    // Scale is units per pixel and y is flipped against height: point (2, 1), origin (0, 0), scale
    // 0.01 and height 600 give (200, 500).
    return {(point.x - origin.x) / scale, height - (point.y - origin.y) / scale};
}

Vector2 Entity::toModel(double x, double y) const
{
    // Inside an INSERT the coordinates stay in drawing units; draw scales them by beginInsert's kx
    // and ky.
    if (!mStack.empty())
        return {x, -y};
    const double f = getMetrics();
    return {f * x - mCentre.x + mOrigin.x, mOrigin.y - (f * y - mCentre.y)};
}

double Entity::toModelLength(double length) const { return mStack.empty() ? getMetrics() * length : length; }

void Entity::negateDeeperInsertY()
{
    // Starts at 1 because the constructor has already moved the first level into world
    // coordinates.
    for (std::size_t i = 1; i < mStack.size(); ++i)
        mStack[i].insertY = -mStack[i].insertY;
}

Rgb Entity::penColour(const Rgb& highlight) const
{
    return mHighlighted ? highlight : ColourPalette::colour(mColourIndex);
}

bool Entity::beginInsert(Canvas& canvas, double& kx, double& ky) const
{
    if (mStack.size() != 1)
        return false;
    const TransParam& level = mStack.front();
    CanvasMatrix m;
    // The insert point comes first, then the level's rotation (negated for the y-down window),
    // then the mirror signs.
    m.translate(mWindowInsert.x, mWindowInsert.y);
    m.rotate(-level.rotation);
    m.scale(level.signX, level.signY);
    canvas.setTransform(m);
    const double f = getMetrics();
    kx = level.scaleX * mActualScale * f;
    ky = level.scaleY * mActualScale * f;
    return true;
}

void Entity::adjustInsertPoint()
{
    if (!mStack.empty())
        mWindowInsert = convertToWindow(Vector2(mStack.front().insertX, mStack.front().insertY));
}

} // namespace VorIRI

namespace VorIRI {

void Entity::adjustInsertPoint(int height, const Vector2& origin, double scale)
{
    if (!mStack.empty())
        mWindowInsert = convertToWindow(0, height, Vector2(mStack.front().insertX, mStack.front().insertY), origin, scale);
}

} // namespace VorIRI
