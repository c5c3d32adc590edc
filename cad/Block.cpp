/*
 * Holds and owns the entities of one block of a layer and passes drawing, activation, placement
 * and scale calls on to each of them in the order they were added. Adding or removing an entity
 * increments the shared Entity::mChanges counter, so other code can notice that the content
 * changed.
 */
#include "cad/Block.h"

#include "cad/Entity.h"

#include <algorithm>

namespace VorIRI {

Block::Block(const std::string& name, Layer* layer) : mName(name), mLayer(layer) {}

Block::~Block()
{
    // The block owns its entities, so destroying it deletes each one.
    for (Entity* e : mEntities)
        delete e;
}

void Block::addEntity(Entity* entity)
{
    // A null entity is ignored and does not count as a change.
    if (entity) {
        mEntities.push_back(entity);
        ++Entity::mChanges;
    }
}

Entity* Block::getEntity(const std::string& name) const
{
    // Linear search; with duplicate names the first one added wins.
    for (Entity* e : mEntities)
        if (e->getName() == name)
            return e;
    return nullptr;
}

void Block::removeEntity(Entity* entity)
{
    const auto it = std::find(mEntities.begin(), mEntities.end(), entity);
    // An entity not held by this block is left alone and counts as no change.
    if (it == mEntities.end())
        return;
    // The entity is deleted before its pointer is erased, so the caller must not use it
    // afterwards.
    delete *it;
    mEntities.erase(it);
    ++Entity::mChanges;
}

// An unknown name gives null, which is never stored, so nothing happens.
void Block::removeEntity(const std::string& name) { removeEntity(getEntity(name)); }

bool Block::active(bool on)
{
    for (Entity* e : mEntities)
        e->active(on);
    // Always true, whatever the entities do.
    return true;
}

bool Block::draw(Canvas& canvas)
{
    for (Entity* e : mEntities)
        e->draw(canvas);
    return true;
}

void Block::adjustPosition(int a, int b)
{
    for (Entity* e : mEntities)
        e->adjustPosition(a, b);
}

void Block::adjustPosition(int a, int height, double originX, double originY, double scale)
{
    for (Entity* e : mEntities)
        e->adjustPosition(a, height, originX, originY, scale);
}

void Block::setActualScale(double scale)
{
    for (Entity* e : mEntities)
        e->setActualScale(scale);
}

} // namespace VorIRI
