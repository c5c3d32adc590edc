/*
 * Declares the block of a layer, which owns its entities through raw pointers. Copying is disabled
 * because a copy would delete the same entities a second time.
 */
#pragma once

#include "cad/Canvas.h"

#include <string>
#include <vector>

namespace VorIRI {

class Entity;
class Layer;

// The entities of one layer that came from one DXF block ("" for the
// ENTITIES section); owns them.
class Block {
public:
    // The layer pointer is only stored; the block neither owns it nor deletes it.
    Block(const std::string& name, Layer* layer);
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    const std::string& getName() const { return mName; }
    Layer* getParent() const { return mLayer; }
    // The block still owns these pointers, so callers must not delete them.
    const std::vector<Entity*>& getEntities() const { return mEntities; }

    void addEntity(Entity* entity);
    Entity* getEntity(const std::string& name) const;
    void removeEntity(Entity* entity);
    void removeEntity(const std::string& name);

    bool active(bool on);
    bool draw(Canvas& canvas);
    void adjustPosition(int a, int b);
    void adjustPosition(int a, int height, double originX, double originY, double scale);
    void setActualScale(double scale);

protected:
    // True when some entity has this name; it costs a linear search.
    bool isExist(const std::string& name) const { return getEntity(name) != nullptr; }

private:
    std::string mName;
    Layer* mLayer;
    // Insertion order, which is also the drawing order.
    std::vector<Entity*> mEntities;
};

} // namespace VorIRI
