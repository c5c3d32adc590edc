/*
 * Applies the size commands, given in metres, to walls, windows and doors, and reads their sizes
 * back. Each edit goes through editSize, which drops a negative value or a missing target, pushes
 * one undo step and converts to plan units. The wall's check then decides; a refusal shows a
 * message and restores the old values. The getters divide by the same unit, so they return metres,
 * or -1 when the item is not found.
 */
#include "plan2d/doc/PlanSizeEdits.h"

#include "plan2d/doc/I2DSceneDraw.h"
#include "platform/win/MessageBox.h"

#include <vector>

namespace {

constexpr float kUnits = I2DSceneDraw::kUnitsPerMetre;

const char* const kCaption = "提示";
const char* const kWallHeightRefused = "修改不成功！可能原因有门高度低于窗户或门的高度！";
const char* const kWindowRefused = "修改不成功！可能原因有窗户高度大于墙壁高度，或与门相交！";
const char* const kWindowWidthRefused = "窗户长度过长，没有修改成功！";
const char* const kDoorRefused = "修改不成功！可能原因有门高度大于墙壁高度，或与窗户相交！";
const char* const kDoorWidthRefused = "门长度过长，没有修改成功！";

// Sets a field of the opening, checks its wall and puts the old value back on
// a refusal. Field pointers keep the record found afresh after the box.
template <typename Record, typename Find>
void changeOpening(PlanModel& plan, Find find, std::initializer_list<float Record::*> fields,
                   float value, const char* refusal)
{
    // find fills in the wall that holds the opening; if it leaves -1, the edit counts as a
    // refusal.
    int wall = -1;
    Record* r = find(&wall);
    // Every listed field gets the same value, and old keeps the old values in the order of fields
    // for the restore. For example, a door width edit sets both width and width2.
    std::vector<float> old;
    for (float Record::*f : fields) {
        old.push_back(r->*f);
        r->*f = value;
    }
    if (wall >= 0 && plan.validateWall(wall))
        return;
    win::messageBox(refusal, kCaption);
    // If the opening can no longer be found at this point, nothing is restored.
    if (Record* again = find(nullptr)) {
        std::size_t i = 0;
        for (float Record::*f : fields)
            again->*f = old[i++];
    }
}

// A field of an opening in metres, -1 without the opening.
template <typename Record>
float metresOf(const Record* record, float Record::*field)
{
    return record ? record->*field / kUnits : -1.f;
}

} // namespace

template <typename Apply>
void PlanSizeEdits::editSize(float metres, bool hasTarget, Apply apply)
{
    // Zero passes and only negatives stop. The target test comes before pushUndo, so no empty undo
    // step is recorded.
    if (metres < 0.f || !hasTarget)
        return;
    doc_.pushUndo();
    // Example: 2.8 metres reaches apply as 2.8 × kUnits plan units.
    apply(metres * kUnits);
}

void PlanSizeEdits::editWallHeight(int wall, float metres)
{
    // The wall is looked up again inside apply, after pushUndo, and once more for the restore.
    editSize(metres, doc_.plan().findWall(wall) != nullptr, [&](float value) {
        PlanWall* w = doc_.plan().findWall(wall);
        const float old = w->height;
        w->height = value;
        // validateWall judges the wall with the new height already stored, so a refusal must put
        // the old height back.
        if (!doc_.plan().validateWall(wall)) {
            win::messageBox(kWallHeightRefused, kCaption);
            doc_.plan().findWall(wall)->height = old;
        }
    });
}

void PlanSizeEdits::editWindowField(int window, float metres, std::initializer_list<float PlanWindow::*> fields,
                                    const char* refusal)
{
    // hasTarget uses the const lookup; apply finds the window again through the plan, this time
    // with the wall output.
    editSize(metres, findWindow(window) != nullptr, [&](float value) {
        changeOpening<PlanWindow>(
            doc_.plan(), [this, window](int* w) { return doc_.plan().findWindow(window, w); }, fields, value,
            refusal);
    });
}

void PlanSizeEdits::editDoorField(int door, float metres, std::initializer_list<float PlanDoor::*> fields,
                                  const char* refusal)
{
    editSize(metres, findDoor(door) != nullptr, [&](float value) {
        changeOpening<PlanDoor>(
            doc_.plan(), [this, door](int* w) { return doc_.plan().findDoor(door, w); }, fields, value, refusal);
    });
}

void PlanSizeEdits::editWindowHeight(int window, float metres)
{
    editWindowField(window, metres, {&PlanWindow::height}, kWindowRefused);
}

void PlanSizeEdits::editWindowSillHeight(int window, float metres)
{
    editWindowField(window, metres, {&PlanWindow::sill}, kWindowRefused);
}

void PlanSizeEdits::editWindowWidth(int window, float metres)
{
    editWindowField(window, metres, {&PlanWindow::width}, kWindowWidthRefused);
    // The redraw also runs when editSize returned early, for example for a negative value or a
    // missing window.
    doc_.draw(); // refused or not
}

void PlanSizeEdits::editDoorHeight(int door, float metres)
{
    editDoorField(door, metres, {&PlanDoor::height}, kDoorRefused);
}

void PlanSizeEdits::editDoorWidth(int door, float metres)
{
    // Both door widths take the same value and are restored together.
    editDoorField(door, metres, {&PlanDoor::width, &PlanDoor::width2}, kDoorWidthRefused);
    doc_.draw(); // refused or not
}

float PlanSizeEdits::wallHeightMetres(int wall) const
{
    const PlanWall* w = doc_.plan().findWall(wall);
    return w ? w->height / kUnits : -1.f;
}

float PlanSizeEdits::wallThicknessMetres(int wall) const
{
    const PlanWall* w = doc_.plan().findWall(wall);
    return w ? w->thickness / kUnits : -1.f;
}

const PlanWindow* PlanSizeEdits::findWindow(int window) const
{
    return doc_.plan().findWindow(window);
}

const PlanDoor* PlanSizeEdits::findDoor(int door) const
{
    return doc_.plan().findDoor(door);
}

float PlanSizeEdits::windowHeightMetres(int window) const
{
    return metresOf(findWindow(window), &PlanWindow::height);
}

float PlanSizeEdits::windowWidthMetres(int window) const
{
    return metresOf(findWindow(window), &PlanWindow::width);
}

float PlanSizeEdits::windowSillMetres(int window) const
{
    return metresOf(findWindow(window), &PlanWindow::sill);
}

float PlanSizeEdits::doorHeightMetres(int door) const
{
    return metresOf(findDoor(door), &PlanDoor::height);
}

float PlanSizeEdits::doorWidthMetres(int door) const
{
    // Only width is reported, not width2.
    return metresOf(findDoor(door), &PlanDoor::width);
}
