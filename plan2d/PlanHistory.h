#pragma once

#include "plan2d/PlanModel.h"

#include <vector>

// The plan's undo and redo stacks of snapshots (counters, walls with their
// openings, corners). No depth limit; the outlines are not kept.
class PlanHistory
{
public:
    // Records the plan before a change and empties the redo stack.
    void push(const PlanModel& plan);
    // Steps back (forward); false, with nothing changed, when there is no step.
    bool undo(PlanModel& plan);
    bool redo(PlanModel& plan);

    const std::vector<PlanSnapshot>& undoStack() const { return undo_; }
    const std::vector<PlanSnapshot>& redoStack() const { return redo_; }

private:
    std::vector<PlanSnapshot> undo_;
    std::vector<PlanSnapshot> redo_;
};
