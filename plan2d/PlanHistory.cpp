/*
 * Undo and redo move snapshots between two stacks, saving the current plan onto the opposite stack
 * before restoring, so each undo can be redone.
 */
#include "plan2d/PlanHistory.h"

#include <utility>

namespace {

bool step(PlanModel& plan, std::vector<PlanSnapshot>& from, std::vector<PlanSnapshot>& to)
{
    if (from.empty())
        return false;
    // Saved before the restore, so the state being left can be stepped back to.
    to.push_back(plan.snapshot());
    plan.restore(from.back());
    from.pop_back();
    return true;
}

} // namespace

void PlanHistory::push(const PlanModel& plan)
{
    redo_.clear();
    undo_.push_back(plan.snapshot());
}

bool PlanHistory::undo(PlanModel& plan) { return step(plan, undo_, redo_); }

bool PlanHistory::redo(PlanModel& plan) { return step(plan, redo_, undo_); }
