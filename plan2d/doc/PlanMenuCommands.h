#pragma once

#include <string>
#include <vector>

class I2DScene;
class PlanModel;

// The wall and, after it, the other walls that end at either of its corners.
std::vector<int> wallWithNeighbours(const PlanModel& plan, int wall);

// The commands of the plan view's menu and the document commands (undo,
// redo, open) on the plan scene: each leaves the scene's modes and selection
// as the command requires and redraws. I2DScene forwards to it.
class PlanMenuCommands
{
public:
    explicit PlanMenuCommands(I2DScene& scene) : s_(scene) {}

    void undo();
    void redo();
    bool loadPlanFile(const std::string& path);
    void deleteWall(int wall);
    void startDrawing();
    void endDrawing();
    void clearPlan();
    void deleteSelectedWall();
    void breakSelectedWall();
    void deleteClickedWindow();
    void deleteClickedDoor();
    void toggleClickedDoorSide();
    void flipClickedDoorFacing();
    void setSelectedWallThickness(float metres);

private:
    I2DScene& s_;
};
