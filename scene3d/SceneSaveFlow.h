#pragma once

#include "resource_library/LibraryAdd.h"

#include <functional>
#include <string>

class ISceneMag;
class PlanModel;

// What the save-as dialog gives: the house's name, the scene's name and a
// preview picture (may be empty).
struct SaveAsChoice
{
    std::string houseName;
    std::string sceneName;
    std::string picturePath;
};

// The main frame's scene commands without the widgets: build the house when
// the plan changed, save, save as, new scene, the save before an open scene
// is replaced and the save of the close. Questions and messages go through
// win::messageBox; the save-as dialog through a callable. Each command
// reads "plan changed" once, at its start. A save that fails or is
// cancelled keeps the scene as it was and answers false. UI thread only.
class SceneSaveFlow
{
public:
    static constexpr const char* kCaption = "提示";
    static constexpr const char* kChangedOnSave =
        "房型数据发生变化，建议先点击生成房间，然后添加墙纸地板，再进行保存！";
    static constexpr const char* kChangedOnSaveAs =
        "房型数据发生变化，建议先点击布置家具，然后添加墙纸地板，再进行保存！";
    static constexpr const char* kNoScene = "没有场景！保存前请先创建场景！";
    static constexpr const char* kSaveOldScene = "是否保存原有场景？";
    static constexpr const char* kSaveScene = "是否保存场景？";
    static constexpr const char* kLeaveForNewScene = "协同编辑在新建场景后自动断开，您确认新建场景吗？";

    explicit SceneSaveFlow(ISceneMag& scenes) : scenes_(scenes) {}

    // The save-as dialog; false when cancelled.
    std::function<bool(SaveAsChoice&)> chooseSaveAs;
    LibraryAdd::ThumbnailMaker thumbnail;
    // After a save as (the frame's title), and after a new scene.
    std::function<void()> afterSaveAs;
    std::function<void()> afterNewScene;
    // Set while the frame closes: the save asks nothing about a changed plan.
    bool closing = false;

    // Builds the house when the plan changed since the last build; true when built.
    bool buildHouseIfChanged();
    bool save();
    bool saveAs();
    // False when the scene stays (the save before was refused or failed).
    bool newScene();
    // Asked before an open scene is replaced: true when it may go.
    bool saveBeforeReplace(const std::string& sceneName);
    // The save the close starts; true when saved.
    bool saveForClose();
    // The house display commands (exterior walls, interior walls, floors and ceilings).
    bool houseDisplayCommand(int id);

private:
    bool saveWith(bool changed, const PlanModel& copy);
    bool saveAsWith(bool changed, const PlanModel& copy);
    // Plan to model when the plan changed: the copy is filled, the flag cleared.
    bool readChanged(PlanModel& copy);
    void failed(bool changed);

    ISceneMag& scenes_;
};
