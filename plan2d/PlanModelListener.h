#pragma once

// What a view of the plan (the house rebuild, the 3D scene) hears of its
// changes. Every method does nothing by default: a listener overrides what
// it needs. Ids are the plan's wall and corner ids; openings are named by
// their wall and serial. Changes made through a record pointer the model
// handed out (an opening's size, say) are not reported.
class PlanModelListener
{
public:
    virtual ~PlanModelListener() = default;

    virtual void wallAdded(int wall) {}
    // Height, thickness or a corner of the wall changed.
    virtual void wallChanged(int wall) {}
    virtual void wallRemoved(int wall) {}
    virtual void cornerAdded(int corner) {}
    // The walls linked at the corner changed.
    virtual void cornerChanged(int corner) {}
    virtual void cornerRemoved(int corner) {}
    virtual void openingAdded(int wall, int serial) {}
    // The opening moved to `wall`.
    virtual void openingChanged(int wall, int serial) {}
    virtual void openingRemoved(int wall, int serial) {}
    // Everything may have changed: the plan was cleared or restored (undo,
    // redo, a file read).
    virtual void planReplaced() {}
};
