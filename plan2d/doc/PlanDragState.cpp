/*
 * Turns mouse presses, moves and releases in the plan view into opening, wall and wall-end drags
 * on the document, keeping its progress in the shared scene state s_. A press picks the drag from
 * the current selection and hit tests. Each drag call moves the item through the document and
 * previews it, and a release applies the final position, merges the touched walls and redraws. The
 * undo step is announced at the press but pushed only once the pointer has travelled, so a bare
 * click leaves no step in the history. The calls are meant to come in the order press, any drags,
 * then release.
 */
#include "plan2d/doc/PlanDragState.h"

#include "plan2d/PlanSnap.h"
#include "plan2d/doc/I2DSceneDraw.h"
#include "plan2d/doc/PlanMenuCommands.h"
#include "plan2d/doc/PlanSceneState.h"

void PlanDragState::pushPressStep()
{
    // Only the first call after a press pushes the step; later calls do nothing.
    if (!s_.pressStepPending)
        return;
    s_.pressStepPending = false;
    doc_.pushUndo();
}

void PlanDragState::press(PlanPoint p)
{
    PlanHitTest hits = doc_.hits();
    // A selected window under the cursor wins over a door, and a door wins over the wall.
    if (s_.windowSelected && s_.selectedWindow != 0 && hits.windowAt(p) == s_.selectedWindow) {
        s_.windowDragging = true;
        s_.pressStepPending = true;
    } else if (s_.doorSelected && s_.selectedDoor != 0 && hits.doorAt(p) == s_.selectedDoor) {
        s_.doorDragging = true;
        s_.pressStepPending = true;
    } else if (s_.wallSelected && doc_.plan().findWall(s_.selectedWall)) {
        // The end hit is tested before the midpoint, so a hit on the end takes precedence.
        const int corner = hits.wallEndHit(s_.selectedWall, p);
        if (corner >= 0) {
            s_.pressStepPending = true;
            // The wall and its neighbours are recorded so the release can merge them.
            s_.touchedWalls = wallWithNeighbours(doc_.plan(), s_.selectedWall);
            s_.grabbedCorner = corner;
            s_.wallEndDragging = true;
        } else if (hits.wallMidpointHit(s_.selectedWall, p) == 1) {
            // The cache is reset so that a previous drag's data is not reused.
            s_.moveScratch = WallDragCache{};
            s_.pressStepPending = true;
            s_.wallDragging = true;
        }
    }
}

void PlanDragState::drag(PlanPoint p, int travel)
{
    if (travel > 0 && s_.dragging())
        pushPressStep();
    if (s_.pressStepPending)
        return; // no travel yet: nothing moves
    if (s_.windowDragging) {
        doc_.dragWindow(s_.selectedWindow, p);
    } else if (s_.doorDragging) {
        doc_.dragDoor(s_.selectedDoor, p);
    } else if (s_.wallDragging) {
        doc_.dragWall(s_.selectedWall, p, s_.moveScratch);
        // dragWall only edits the model, so the view is redrawn and the wall highlighted here.
        doc_.draw();
        doc_.highlightWall(s_.selectedWall);
    } else if (s_.wallEndDragging) {
        previewWallEnd(p);
    }
}

void PlanDragState::previewWallEnd(PlanPoint cursor)
{
    // The preview runs from the fixed corner at the wall's other end to the cursor.
    const int other = doc_.plan().otherCorner(s_.selectedWall, s_.grabbedCorner);
    const PlanCorner* c = doc_.plan().findCorner(other);
    if (!c)
        return;
    const PlanPoint from = doc_.worldToWindow({c->x, c->y});
    // snapDrawnPoint moves the cursor onto the snap in place. A kind of 0 means there was no snap
    // and no mark is drawn.
    const int kind =
        PlanSnap::snapDrawnPoint(doc_.hits(), cursor, true, from, s_.grabbedCorner, s_.selectedWall);
    const PlanWall* w = doc_.plan().findWall(s_.selectedWall);
    // Uses the default thickness when the wall is gone. Passing commit false only previews.
    doc_.drawWallStep({c->x, c->y}, doc_.windowToWorld(cursor), w ? w->thickness : s_.defaultThickness,
                      false);
    if (kind != 0)
        doc_.drawSnapMark(kind, cursor);
}

void PlanDragState::release(PlanPoint p, bool click)
{
    if (!s_.dragging())
        return;
    if (click) {
        // A click without travel: the step announced at the press was never pushed.
        if (!s_.pressStepPending)
            doc_.undo();
        s_.pressStepPending = false;
        s_.touchedWalls.clear();
    } else {
        // Pushes the step now if no drag call reported any travel.
        pushPressStep();
        if (s_.windowDragging) {
            doc_.dragWindow(s_.selectedWindow, p);
        } else if (s_.doorDragging) {
            doc_.dragDoor(s_.selectedDoor, p);
        } else if (s_.wallDragging) {
            doc_.dragWall(s_.selectedWall, p, s_.moveScratch);
            s_.wallMoved = true;
        } else if (s_.wallEndDragging) {
            const int other = doc_.plan().otherCorner(s_.selectedWall, s_.grabbedCorner);
            const PlanCorner* c = doc_.plan().findCorner(other);
            PlanPoint q = p;
            // The release point is snapped from the fixed corner, the same way as in the preview.
            if (c)
                PlanSnap::snapDrawnPoint(doc_.hits(), q, true, doc_.worldToWindow({c->x, c->y}),
                                         s_.grabbedCorner, s_.selectedWall);
            // The wall id returned by the move becomes the selection.
            s_.selectedWall = doc_.moveWallEnd(s_.selectedWall, s_.grabbedCorner, q);
            s_.wallEndMoved = true;
        }
        finishEdit();
    }
    // Every drag flag is cleared, whether the release was a click or a drag.
    s_.windowDragging = s_.doorDragging = s_.wallDragging = s_.wallEndDragging = false;
    s_.grabbedCorner = -1;
}

void PlanDragState::finishEdit()
{
    if (s_.wallMoved) {
        std::vector<int> walls{s_.selectedWall};
        // The dragged wall is merged together with any neighbour walls the cache recorded (ids of
        // 0 or more).
        for (int w : {s_.moveScratch.wall1, s_.moveScratch.wall2})
            if (w >= 0)
                walls.push_back(w);
        s_.wallMoved = false;
        s_.cursorKind = PlanSceneState::CURSOR_ARROW;
        doc_.mergeAfterEdit(walls);
        // The selection is dropped because the merge replaces the wall records.
        s_.dropSelection();
    } else if (s_.wallEndMoved) {
        s_.wallEndMoved = false;
        s_.cursorKind = PlanSceneState::CURSOR_ARROW;
        doc_.mergeAfterEdit(s_.touchedWalls);
        s_.dropSelection();
    } else if (!s_.touchedWalls.empty()) {
        doc_.mergeAfterEdit(s_.touchedWalls);
        s_.dropSelection();
    }
    s_.touchedWalls.clear();
    // Always redraws, so the result of the merge is shown.
    doc_.draw();
}

void PlanDragState::hoverCursor(PlanPoint p)
{
    PlanHitTest hits = doc_.hits();
    // When a window is selected its hit is checked, otherwise the selected door's.
    if (s_.windowSelected || s_.doorSelected) {
        const bool over = s_.windowSelected ? hits.windowAt(p) == s_.selectedWindow
                                            : hits.doorAt(p) == s_.selectedDoor;
        s_.cursorKind = over ? PlanSceneState::CURSOR_MOVE : PlanSceneState::CURSOR_ARROW;
    } else if (s_.wallSelected && doc_.plan().findWall(s_.selectedWall)) {
        // The cursor shows a rotate shape over the wall's end, a move shape over its midpoint, and
        // an arrow elsewhere.
        if (hits.wallEndHit(s_.selectedWall, p) >= 0)
            s_.cursorKind = PlanSceneState::CURSOR_ROTATE;
        else if (hits.wallMidpointHit(s_.selectedWall, p) == 1)
            s_.cursorKind = PlanSceneState::CURSOR_MOVE;
        else
            s_.cursorKind = PlanSceneState::CURSOR_ARROW;
    }
}
