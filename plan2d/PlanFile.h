#pragma once

#include <iosfwd>
#include <string>

class PlanModel;

// The plan text file: a header line "1 2 3", the counts of walls, windows and
// doors, then one line per wall, per window and per door. Walls are written in
// ascending id and numbered by their line; openings name their wall by that
// number. Corners are the wall ends (ends within 0.5 share a corner) and ids
// are not stored. Numbers are written and read in the C locale, whatever the
// user's locale: integers as "%d", lengths as "%f".

// Where reading stopped and why; ok with line 0 when the whole file read.
struct PlanReadResult
{
    bool ok = false;
    int line = 0;
    std::string message;
};

// Writes the plan; false, with nothing written, when it has no wall or holds a
// value the reader would refuse (not finite, or beyond PlanLimits).
bool writePlan(const PlanModel& plan, std::ostream& out);

// Writes the plan to `path` through a temporary file renamed over it, so a
// failed save leaves the stored plan as it was. False when the plan has no wall
// (the file is not touched) or the file cannot be written.
bool savePlanFile(const PlanModel& plan, const std::string& path);

// Reads a whole plan into `plan`, which is cleared first. Values are held to
// PlanLimits; nothing else is validated and no merge runs; a wall whose ends share one corner is skipped
// with its openings.
PlanReadResult readPlan(std::istream& in, PlanModel& plan);

// Reads the plan file at `path` into a fresh model and replaces the walls,
// corners and id counters of `plan` only when the whole file read: a file that
// cannot be opened, is truncated, has an index out of order or out of range, a
// negative count, or a value that is not a finite number or lies beyond
// PlanLimits (counts, coordinates, directions, lengths) gives false and
// leaves `plan` unchanged (the outline map is never touched). Callers must act
// on false; one that ignores it shows the old plan as though the file had
// loaded. The plan document still marks itself changed before calling this.
// `detail`, when given, receives where and why reading stopped.
bool loadPlanFile(PlanModel& plan, const std::string& path, PlanReadResult* detail = nullptr);
