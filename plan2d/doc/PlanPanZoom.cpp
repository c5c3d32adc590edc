/*
 * Changes the view's zoom and pan. zoomAt keeps the plan point under the cursor in place.
 * startPan, dragPan and endPan run in that order and share the pan state recorded at the press.
 */
#include "plan2d/doc/PlanPanZoom.h"

#include "plan2d/doc/I2DSceneDraw.h"
#include "plan2d/doc/PlanSceneState.h"

void PlanPanZoom::zoomAt(PlanPoint cursor, bool in)
{
    // The pan is shifted by how far the cursor's plan point moved under the new zoom. Example: at
    // 6.9 the step in gives 8.28, and since that is at least 8 it is divided back and the zoom
    // does not change.
    const PlanPoint w1 = doc_.windowToWorld(cursor);
    float zoom = doc_.zoom();
    if (in) {
        zoom *= 1.2f;
        if (zoom >= 8.f)
            zoom /= 1.2f;
    } else {
        zoom *= 0.8f;
        if (zoom < 0.3f)
            zoom /= 0.8f;
    }
    doc_.setZoom(zoom);
    const PlanPoint w2 = doc_.windowToWorld(cursor);
    const float dx = w1.x - w2.x, dy = w1.y - w2.y;
    doc_.setPan(static_cast<int>(doc_.panX() + dx), static_cast<int>(doc_.panY() + dy));
    doc_.setUnderlayPan(static_cast<int>(doc_.underlayPanX() + dx),
                        static_cast<int>(doc_.underlayPanY() + dy));
}

void PlanPanZoom::startPan(PlanPoint p)
{
    s_.start = p;
    s_.panning = true;
    s_.popupKind = PlanSceneState::POPUP_NONE;
    s_.panStartX = doc_.panX();
    s_.panStartY = doc_.panY();
    // The gap between the underlay's pan and the plan's pan is kept, so the underlay moves with
    // the plan by the same amount.
    s_.panUnderlayDeltaX = doc_.underlayPanX() - s_.panStartX;
    s_.panUnderlayDeltaY = doc_.underlayPanY() - s_.panStartY;
}

void PlanPanZoom::dragPan(PlanPoint p)
{
    if (!s_.panning)
        return;
    s_.popupKind = PlanSceneState::POPUP_NONE;
    // Both points through the transform of the press, so the pan does not feed back.
    PlanTransform t = doc_.transform();
    t.panX = s_.panStartX;
    t.panY = s_.panStartY;
    const PlanPoint q = t.windowToWorld(p);
    const PlanPoint s = t.windowToWorld(s_.start);
    // The new pan is truncated to whole plan units.
    const int x = static_cast<int>(s_.panStartX - (q.x - s.x));
    const int y = static_cast<int>(s_.panStartY - (q.y - s.y));
    doc_.setPan(x, y);
    if (s_.cadFollowsPan)
        doc_.setUnderlayPan(x + s_.panUnderlayDeltaX, y + s_.panUnderlayDeltaY);
    doc_.draw();
}

void PlanPanZoom::endPan()
{
    s_.panning = false;
}
