/*
 * Turns left presses into a chain of walls, keeping the chain's start in the shared scene state in
 * both plan and window coordinates. addPoint commits a corner or a wall and then calls preview to
 * redraw the wall that follows the cursor. followView works the window start out again after the
 * view changes. The three right-press methods set, clear and use up one flag, so only a click that
 * follows endByRightPress leaves drawing.
 */
#include "plan2d/doc/PlanDrawState.h"

#include "plan2d/PlanSnap.h"
#include "plan2d/doc/I2DSceneDraw.h"
#include "plan2d/doc/PlanSceneState.h"

void PlanDrawState::addPoint(PlanPoint cursor)
{
    PlanPoint p = cursor;
    // The first press only places a lone corner, with no undo step and no axis snap against an
    // earlier point.
    if (s_.firstPointPending) {
        s_.firstPointPending = false;
        PlanSnap::snapDrawnPoint(doc_.hits(), p, false, {}, -1, -1);
        s_.startInPlan = doc_.windowToWorld(p);
        doc_.plan().addCorner(s_.startInPlan.x, s_.startInPlan.y);
        s_.start = p;
    } else {
        doc_.pushUndo();
        PlanSnap::snapDrawnPoint(doc_.hits(), p, true, s_.start, -1, -1);
        const PlanPoint end = doc_.windowToWorld(p);
        doc_.drawWallStep(s_.startInPlan, end, s_.defaultThickness, true);
        s_.dropSelection(); // the merge rebuilt the walls
        // The next wall starts where the corner kept for the end lies, or at end itself when no
        // corner is found.
        const PlanCorner* c = doc_.plan().findCorner(doc_.plan().addCorner(end.x, end.y));
        s_.startInPlan = c ? PlanPoint{c->x, c->y} : end;
        s_.start = doc_.worldToWindow(s_.startInPlan);
    }
    preview(cursor);
}

void PlanDrawState::preview(PlanPoint cursor)
{
    const int kind = PlanSnap::snapDrawnPoint(doc_.hits(), cursor, true, s_.start, -1, -1);
    doc_.drawWallStep(s_.startInPlan, doc_.windowToWorld(cursor), s_.defaultThickness, false);
    if (kind != 0)
        doc_.drawSnapMark(kind, cursor);
    if (kind == 2)
        doc_.drawGuides(-1, cursor);
}

void PlanDrawState::followView()
{
    s_.start = doc_.worldToWindow(s_.startInPlan);
}

void PlanDrawState::endByRightPress()
{
    s_.drawingEndedByRightPress = true;
    s_.popupKind = PlanSceneState::POPUP_NONE;
}

void PlanDrawState::forgetRightPress()
{
    s_.drawingEndedByRightPress = false;
}

bool PlanDrawState::closeAfterRightPress()
{
    if (!s_.drawingEndedByRightPress)
        return false;
    s_.drawingEndedByRightPress = false;
    s_.cursorKind = PlanSceneState::CURSOR_ARROW;
    s_.popupKind = PlanSceneState::POPUP_NONE_AFTER_DRAW;
    s_.drawing = false;
    doc_.draw();
    return true;
}
