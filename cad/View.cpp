#include "cad/View.h"

#include "cad/Block.h"
#include "cad/Dxf.h"
#include "cad/Entity.h"
#include "cad/Layer.h"
#include "cad/Line.h"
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

void View::gatherDrawList()
{
    mDrawList.clear();
    for (Layer* layer : mDxf->getLayers()) {
        std::vector<DrawItem>& items = mDrawList.emplace_back();
        for (Block* block : layer->getBlocks())
            for (Entity* entity : block->getEntities()) {
                DrawItem item;
                const auto* line = dynamic_cast<const Line*>(entity);
                if (line && line->isPlain()) {
                    item.start = line->getStartPoint();
                    item.end = line->getEndPoint();
                    item.pen = line->drawColour();
                } else {
                    item.entity = entity;
                }
                items.push_back(item);
            }
    }
    mDrawListDxf = mDxf.get();
    mDrawListChanges = Entity::mChanges;
}

void View::draw(Canvas& canvas)
{
    if (!mDxf)
        return;
    if (mDrawListDxf != mDxf.get() || mDrawListChanges != Entity::mChanges ||
        mDrawList.size() != mDxf->getLayers().size())
        gatherDrawList();
    // Each entity is re-projected and drawn in one pass. A plain line is
    // mapped and drawn here as Line::adjustPosition and Line::draw would
    // (its own window geometry is left as it was).
    const auto& map = Entity::mWorldToWindowFun;
    const std::vector<Layer*>& layers = mDxf->getLayers();
    for (std::size_t l = 0; l < layers.size(); ++l) {
        if (!layers[l]->isVisible())
            continue;
        for (const DrawItem& item : mDrawList[l]) {
            if (!item.entity) {
                Vector2 a = item.start, b = item.end;
                if (map) {
                    map(a.x, a.y);
                    map(b.x, b.y);
                }
                canvas.setPen(item.pen, 1.0);
                canvas.drawLine(truncateToInt(a.x), truncateToInt(a.y), truncateToInt(b.x), truncateToInt(b.y));
                continue;
            }
            if (mHasActualScale)
                item.entity->setActualScale(mActualScale);
            item.entity->adjustPosition(0, 0);
            item.entity->draw(canvas);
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
