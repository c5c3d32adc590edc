#pragma once

#include "plan2d/PlanWall.h"

#include <initializer_list>

class I2DSceneDraw;

// The size commands of the plan view, in metres, on a wall (by id) or an
// opening (by serial). A negative value or a missing target does nothing;
// otherwise one undo step, the change, and when the wall's check refuses it
// the message and the old value back. The start values are -1 without a
// target.
class PlanSizeEdits
{
public:
    explicit PlanSizeEdits(I2DSceneDraw& doc) : doc_(doc) {}

    void editWallHeight(int wall, float metres);
    void editWindowHeight(int window, float metres);
    void editWindowWidth(int window, float metres);
    void editWindowSillHeight(int window, float metres);
    void editDoorHeight(int door, float metres);
    void editDoorWidth(int door, float metres);

    float wallHeightMetres(int wall) const;
    float wallThicknessMetres(int wall) const;
    float windowHeightMetres(int window) const;
    float windowWidthMetres(int window) const;
    float windowSillMetres(int window) const;
    float doorHeightMetres(int door) const;
    float doorWidthMetres(int door) const;

private:
    template <typename Apply>
    void editSize(float metres, bool hasTarget, Apply apply);
    void editWindowField(int window, float metres, std::initializer_list<float PlanWindow::*> fields,
                         const char* refusal);
    void editDoorField(int door, float metres, std::initializer_list<float PlanDoor::*> fields,
                       const char* refusal);
    const PlanWindow* findWindow(int window) const;
    const PlanDoor* findDoor(int door) const;

    I2DSceneDraw& doc_;
};
