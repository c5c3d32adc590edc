#include "cad/View.h"

#include "cad/Block.h"
#include "cad/Dxf.h"
#include "cad/Entity.h"
#include "cad/Layer.h"
#include "cad/Log.h"

#include <algorithm>
#include <cmath>

namespace VorIRI {

View::View(const std::string& path) : mPath(path) {}

View::~View()
{
    mDxf.reset();
    mLog.reset();
    if (Entity::mView == this)
        Entity::mView = nullptr;
}

bool View::initView(int width, int height, double originX, double originY)
{
    mDxf.reset();
    mLog.reset();
    mHasActualScale = false;
    mLog = std::make_unique<Log>("dxf.log");
    mWindowOrigin = Vector2(originX, originY);
    mWidth = width;
    mHeight = height;
    Entity::mView = this;
    mDxf = std::make_unique<Dxf>();
    mScale = 1.0;
    if (!mDxf->parse(mPath, nullptr))
        return false;
    const Vector2 span = mDxf->getEXTMAX() - mDxf->getEXTMIN();
    const double extent = std::max(std::fabs(span.x), std::fabs(span.y));
    const double side = std::max(width, height);
    const double divisor = side > 0.00001 ? side : 1.0;
    mScale = extent / divisor;
    mWorldOrigin = mDxf->getEXTMIN();
    return true;
}

void View::draw(Canvas& canvas)
{
    if (!mDxf)
        return;
    // Each entity is re-projected and drawn in one pass: a large drawing is
    // walked once per frame rather than twice.
    for (Layer* layer : mDxf->getLayers()) {
        if (!layer->isVisible())
            continue;
        for (Block* block : layer->getBlocks())
            for (Entity* entity : block->getEntities()) {
                if (mHasActualScale)
                    entity->setActualScale(mActualScale);
                entity->adjustPosition(0, 0);
                entity->draw(canvas);
            }
    }
}

void View::show(bool visible)
{
    if (!mDxf)
        return;
    for (Layer* layer : mDxf->getLayers())
        layer->show(visible);
}

const std::vector<Layer*>& View::getLayers() const
{
    static const std::vector<Layer*> none;
    return mDxf ? mDxf->getLayers() : none;
}

void View::setActualScale(double scale)
{
    if (!mDxf)
        return;
    mHasActualScale = true;
    mActualScale = scale;
}

void View::move(int dx, int dy)
{
    mWorldOrigin.x -= dx * mScale;
    mWorldOrigin.y += dy * mScale;
}

void View::wheelScale(int delta, int x, int y)
{
    mAnchorPixelX = x;
    mAnchorPixelY = mHeight - y;
    mAnchored = true;
    mAnchorWorld = Vector2(x * mScale + mWorldOrigin.x, (mHeight - y) * mScale + mWorldOrigin.y);
    mScale += delta / 100;
    if (mScale < 0.00001)
        mScale = 0.00001;
}

void View::refreshWorldToWindowOrg()
{
    mWorldOrigin = Vector2(mAnchorWorld.x - mAnchorPixelX * mScale, mAnchorWorld.y - mAnchorPixelY * mScale);
}

} // namespace VorIRI
