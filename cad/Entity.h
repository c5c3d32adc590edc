#pragma once
// A drawable entity of the model. Geometry is placed in world metres (y down,
// the drawing centre on the view's window origin) when the entity is made;
// entities inside an INSERT keep drawing units (y negated) and are placed by
// a transform of their INSERT level when drawn.

#include "cad/Canvas.h"
#include "cad/TransParam.h"
#include "cad/Vector2.h"

#include <boost/function.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace VorIRI {

class Block;
class View;

class Entity {
public:
    Entity(const std::string& name, int type, Block* block, const std::vector<TransParam>& stack);
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    virtual void draw(Canvas& canvas) = 0;
    // Window geometry through the installed world-to-window function.
    virtual void adjustPosition(int, int) = 0;
    // Window geometry with an explicit origin and scale (units per pixel).
    virtual void adjustPosition(int, int height, double originX, double originY, double scale) = 0;
    // Not virtual: a zoom step hands it to every entity of a large drawing.
    void setActualScale(double scale) { mActualScale = scale; }

    const std::string& getName() const { return mName; }
    int getType() const { return mType; }
    Block* getParent() const { return mBlock; }
    int getColourIndex() const { return mColourIndex; }
    void setColourIndex(int index)
    {
        mColourIndex = index;
        ++mChanges;
    }
    const std::string& getLineType() const { return mLineType; }
    void setLineType(const std::string& lineType) { mLineType = lineType; }
    bool active(bool on)
    {
        mHighlighted = on;
        ++mChanges;
        return true;
    }
    bool isActive() const { return mHighlighted; }
    double getActualScale() const { return mActualScale; }
    const std::vector<TransParam>& getTransParams() const { return mStack; }

    static void setWorldTowindowFun(boost::function<void(double&, double&)> fun);
    static void setView(View* view);

    static View* mView;
    // Counts every change to what a drawing holds or how an entity looks
    // (entities, blocks or layers added or removed, colours, highlights), so
    // a view can tell whether what it gathered for drawing still stands.
    static std::uint64_t mChanges;
    static boost::function<void(double&, double&)> mWorldToWindowFun;

protected:
    // Metres per drawing unit of the owning drawing.
    double getMetrics() const;
    Vector2 convertToWindow(const Vector2& point) const;
    Vector2 convertToWindow(int, int height, const Vector2& point, const Vector2& origin, double scale) const;
    // A drawing-unit point as model geometry: a world point, or (x, -y)
    // inside an INSERT.
    Vector2 toModel(double x, double y) const;
    double toModelLength(double length) const;
    // Negates the insert y of every INSERT level below the first.
    void negateDeeperInsertY();
    // The pen colour: the palette entry, or the highlight colour given.
    Rgb penColour(const Rgb& highlight) const;
    // Sets the transform of a single INSERT level; false (draw nothing) for
    // two or more levels. kx and ky turn drawing units into local pixels.
    bool beginInsert(Canvas& canvas, double& kx, double& ky) const;
    void adjustInsertPoint();
    // The same in the explicit form.
    void adjustInsertPoint(int height, const Vector2& origin, double scale);
    bool inInsert() const { return !mStack.empty(); }

    std::string mName;
    int mType;
    Block* mBlock;
    int mColourIndex = 0;
    std::string mLineType;
    bool mHighlighted = false;
    Vector2 mCentre;         // drawing centre in metres
    Vector2 mOrigin;         // the view's window origin at creation
    double mActualScale = 1.0;
    std::vector<TransParam> mStack;
    Vector2 mWindowInsert;
};

// Truncates toward zero into the int range (NaN gives 0). Inline: a large
// drawing truncates four coordinates per line on every frame.
inline int truncateToInt(double value)
{
    if (value != value)
        return 0;
    const double limit = 1073741824.0;   // keeps sums of two coordinates in range
    if (value > limit)
        return static_cast<int>(limit);
    if (value < -limit)
        return -static_cast<int>(limit);
    return static_cast<int>(value);
}

} // namespace VorIRI
