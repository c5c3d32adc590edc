/*
 * Declares a layer: a named list of owned blocks, the layer's colour index, flags, line type, line
 * weight and visibility, and a pointer back to its drawing. Blocks are found by a linear search on
 * their name.
 */
#pragma once

#include "cad/Canvas.h"

#include <string>
#include <vector>

namespace VorIRI {

class Block;
class Dxf;

// A DXF layer of the model with its blocks; owns them. Visible when made.
class Layer {
public:
    // The drawing is not owned; entities reach its unit factor and extents through getParent.
    Layer(const std::string& name, Dxf* dxf);
    ~Layer();
    // Copying is barred because two copies would delete the same blocks.
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    const std::string& getName() const { return mName; }
    void show(bool visible) { mVisible = visible; }
    bool isVisible() const { return mVisible; }

    // A new block, or null when the layer has one of that name.
    Block* addBlock(const std::string& name);
    Block* getBlock(const std::string& name) const;
    void removeBlock(const std::string& name);
    const std::vector<Block*>& getBlocks() const { return mBlocks; }

    int getColourIndex() const { return mColourIndex; }
    void setColourIndex(int index) { mColourIndex = index; }
    int getFlag() const { return mFlags; }
    void setFlag(int flags) { mFlags = flags; }
    const std::string& getLineType() const { return mLineType; }
    void setLineType(const std::string& lineType) { mLineType = lineType; }
    int getLineWeight() const { return mLineWeight; }
    Dxf* getParent() const { return mDxf; }

    void active(bool on);
    bool draw(Canvas& canvas);
    void adjustPosition(int a, int b);
    void adjustPosition(int a, int height, double originX, double originY, double scale);
    void setActualScale(double scale);

private:
    std::string mName;
    // Owned: deleted in removeBlock and in the destructor.
    std::vector<Block*> mBlocks;
    int mFlags = 0;
    std::string mLineType;
    int mColourIndex = 0;
    int mLineWeight = 0;
    Dxf* mDxf;
    bool mVisible = true;
};

} // namespace VorIRI
