/*
 * A layer owns its blocks as raw pointers, deleting them on removal and in its destructor. It
 * passes highlighting, drawing, positioning and scale changes to each block in order. Adding or
 * removing a block bumps the shared Entity change counter, so a view can tell that what it
 * gathered is stale.
 */
#include "cad/Layer.h"

#include "cad/Block.h"
#include "cad/Entity.h"

#include <algorithm>

namespace VorIRI {

Layer::Layer(const std::string& name, Dxf* dxf) : mName(name), mDxf(dxf) {}

Layer::~Layer()
{
    for (Block* b : mBlocks)
        delete b;
}

Block* Layer::addBlock(const std::string& name)
{
    // Names stay unique, so getBlock and removeBlock find at most one match.
    if (getBlock(name))
        return nullptr;
    mBlocks.push_back(new Block(name, this));
    ++Entity::mChanges;
    return mBlocks.back();
}

Block* Layer::getBlock(const std::string& name) const
{
    for (Block* b : mBlocks)
        if (b->getName() == name)
            return b;
    return nullptr;
}

void Layer::removeBlock(const std::string& name)
{
    const auto it = std::find_if(mBlocks.begin(), mBlocks.end(), [&](Block* b) { return b->getName() == name; });
    if (it == mBlocks.end())
        return;
    delete *it;
    mBlocks.erase(it);
    ++Entity::mChanges;
}

void Layer::active(bool on)
{
    for (Block* b : mBlocks)
        b->active(on);
}

// Always returns true.
bool Layer::draw(Canvas& canvas)
{
    for (Block* b : mBlocks)
        b->draw(canvas);
    return true;
}

void Layer::adjustPosition(int a, int b)
{
    for (Block* block : mBlocks)
        block->adjustPosition(a, b);
}

void Layer::adjustPosition(int a, int height, double originX, double originY, double scale)
{
    for (Block* block : mBlocks)
        block->adjustPosition(a, height, originX, originY, scale);
}

void Layer::setActualScale(double scale)
{
    for (Block* b : mBlocks)
        b->setActualScale(scale);
}

} // namespace VorIRI
