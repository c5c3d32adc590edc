#pragma once

#include "plan2d/PlanGeometry.h"
#include "plan2d/WallSegment.h"

#include <map>
#include <vector>

class PlanModel;

// One re-normalisation of the plan around an edited wall: collinear
// overlapping walls of equal thickness become one, a thicker wall cuts away
// what it overlaps of a thinner one, and walls that cross or touch the edited
// wall are split there so that they share a corner. The plan is then cleared
// and rebuilt, so no wall or corner id survives a merge.
class WallMerger
{
public:
    // True when the plan was merged and rebuilt. False when the wall is not in
    // the plan or has no length (the plan is rebuilt without merging), or when
    // a crossing falls inside a door or window (the plan is left as it was).
    bool mergeWall(int currentWallId, PlanModel& plan);

private:
    bool collect(const PlanModel& plan, int currentWallId);
    void overlapPass();
    bool splitAtIntersections();
    void splitSegments();
    static void rebuildPlan(PlanModel& plan, const std::vector<WallSegment>& list);

    void eraseSegment(int index);

    std::vector<WallSegment> segments_;
    std::vector<WallSegment> pieces_;
    std::map<int, std::vector<PlanPoint>> splitPoints_;
    int current_ = -1;
};

// How two segments meet: 0 apart, 1 a proper crossing, 2 an end on the other's
// line, 3 collinear (also end to end, or less than 0.5 apart).
int classifySegments(const WallSegment& a, const WallSegment& b);

// Where the lines of two segments meet; false when they are parallel within
// the plan's direction tolerance.
bool segmentLineIntersection(const WallSegment& a, const WallSegment& b, PlanPoint& out);

// Inserts p into a segment's ordered split points (points[0] is its start, the
// last its end) unless it is one of them already; returns its index.
int insertSplitPoint(std::vector<PlanPoint>& points, PlanPoint p);
