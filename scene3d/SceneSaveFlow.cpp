/*
 * Runs the scene commands over the scene manager's 2D plan and 3D scene. save and saveAs read the
 * plan's dirty flag once and may ask the user first. When the plan changed they copy it through
 * readChanged, then pass the flag and the copy to saveWith or saveAsWith, which build the house
 * from the copy and write the files. Every failing path calls failed, which marks a changed plan
 * dirty again so the next save rebuilds. newScene, saveBeforeReplace and saveForClose all go
 * through save; saveForClose sets closing around it.
 */
#include "scene3d/SceneSaveFlow.h"

#include "folders/folderMag.h"
#include "house3d/CHouse.h"
#include "plan2d/PlanModel.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/win/MessageBox.h"
#include "resource_library/ResourceMag.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

// readChanged clears the changed flag, so every later failure must hand the flag to failed to
// restore it.
bool SceneSaveFlow::readChanged(PlanModel& copy)
{
    return scenes_.get2DScene().document().planForHouse(copy);
}

void SceneSaveFlow::failed(bool changed)
{
    // The plan still differs from what was saved: the next save builds again.
    if (changed)
        scenes_.get2DScene().document().setDirty(true);
}

bool SceneSaveFlow::buildHouseIfChanged()
{
    // An unchanged plan leaves the house as it is and answers false.
    PlanModel copy;
    if (!readChanged(copy))
        return false;
    scenes_.buildHouseFromPlan(copy);
    return true;
}

bool SceneSaveFlow::save()
{
    I2DSceneDraw& doc = scenes_.get2DScene().document();
    const bool changed = doc.dirty();
    // A yes answer cancels the save and leaves the plan dirty; while closing, the question is
    // skipped and the save goes on.
    if (changed && !closing && win::messageBox(kChangedOnSave, kCaption, win::MB_YESNO) == win::IDYES)
        return false;
    PlanModel copy;
    if (changed)
        readChanged(copy);
    return saveWith(changed, copy);
}

bool SceneSaveFlow::saveWith(bool changed, const PlanModel& copy)
{
    I2DScene& plan = scenes_.get2DScene();
    // A plan without walls has no house to save: the message is shown and a changed plan is marked
    // dirty again.
    if (plan.document().plan().walls().empty()) {
        win::messageBox(kNoScene, kCaption, win::MB_OK);
        failed(changed);
        return false;
    }
    // With no scene open, or one never saved, a plain save becomes save as, which asks for names.
    if (!scenes_.sceneOpen || scenes_.newScene)
        return saveAsWith(changed, copy);
    // The plan file is written first, at its recorded path; an empty path counts as a failure.
    if (plan.planPath().empty() || !plan.document().savePlanFile(plan.planPath())) {
        win::messageBox(ISceneMag::kSceneSaveFailedText, kCaption, win::MB_OK);
        failed(changed);
        return false;
    }
    // The house is rebuilt from the copy only after the plan file is on disk; the scene is then
    // written with empty properties and names.
    if (changed)
        scenes_.buildHouseFromPlan(copy);
    if (!scenes_.saveScene({}, "", "")) {
        failed(changed);
        return false;
    }
    return true;
}

bool SceneSaveFlow::saveAs()
{
    I2DSceneDraw& doc = scenes_.get2DScene().document();
    const bool changed = doc.dirty();
    // Unlike save, this question is asked even while closing; yes cancels.
    if (changed && win::messageBox(kChangedOnSaveAs, kCaption, win::MB_YESNO) == win::IDYES)
        return false;
    PlanModel copy;
    if (changed)
        readChanged(copy);
    if (doc.plan().walls().empty()) {
        win::messageBox(kNoScene, kCaption, win::MB_OK);
        failed(changed);
        return false;
    }
    return saveAsWith(changed, copy);
}

bool SceneSaveFlow::saveAsWith(bool changed, const PlanModel& copy)
{
    I2DScene& plan = scenes_.get2DScene();
    I3DScene& scene = scenes_.get3DScene();
    // The house is rebuilt before the dialog, so a cancelled dialog keeps the new house while
    // failed marks the plan dirty again.
    if (changed)
        scenes_.buildHouseFromPlan(copy);
    SaveAsChoice choice;
    ResourceMag* library = ResourceMag::Instance();
    // A missing dialog callable, a cancelled dialog or no resource library each end the command
    // here.
    if (!chooseSaveAs || !chooseSaveAs(choice) || !library) {
        failed(changed);
        return false;
    }
    std::string planName;
    // The callback writes the plan file where the library asks, and planName receives the
    // library's name for it.
    const bool planAdded = LibraryAdd::addHousePlanResource(
        *library, choice.picturePath, choice.houseName,
        [&plan](const std::string& path) { return plan.document().savePlanFile(path); }, thumbnail, planName);
    if (!planAdded) {
        win::messageBox(ISceneMag::kSceneSaveFailedText, kCaption, win::MB_OK);
        failed(changed);
        return false;
    }
    // The saved scene refers to the library plan.
    plan.setPlanPath(folderMag::Instance().getFolder("2dfile") + planName);
    // The new name goes to the manager, the house record and, when one is built, the house itself.
    scenes_.planName = planName;
    scene.house().houseName = planName;
    if (HOUSE3D::CHouse* house = scene.house().house())
        house->setName(planName);
    // Without an open scene, only the plan is added to the library.
    if (scenes_.sceneOpen) {
        // Writing the scene gives it its name in the scene manager; a library
        // that then refuses it removes the file again, and the name must go
        // with it, or the next save writes an unregistered file.
        const std::string previousName = scenes_.sceneName;
        const bool previousNew = scenes_.newScene;
        bool writeFailed = false;
        std::string sceneName;
        const bool sceneAdded = LibraryAdd::addSceneResource(
            *library, choice.sceneName, choice.picturePath,
            [this, &writeFailed](const std::map<std::string, std::string>& properties, const std::string& name,
                                 const std::string& descName) {
                writeFailed = !scenes_.saveScene(properties, name, descName);
                return !writeFailed;
            },
            thumbnail, sceneName);
        // Only the name and the new flag are put back; sceneOpen was already true on this path.
        if (!sceneAdded) {
            scenes_.sceneName = previousName;
            scenes_.newScene = previousNew;
            if (!writeFailed) // a failed write has said so itself
                win::messageBox(ISceneMag::kSceneSaveFailedText, kCaption, win::MB_OK);
            failed(changed);
            return false;
        }
        // The scene now counts as saved under the library's name.
        scenes_.sceneOpen = true;
        scenes_.newScene = false;
        scenes_.sceneName = sceneName;
    }
    if (afterSaveAs)
        afterSaveAs();
    return true;
}

bool SceneSaveFlow::newScene()
{
    // A collaborative session must be left first; declining keeps the current scene.
    if (scenes_.collaborating) {
        if (win::messageBox(kLeaveForNewScene, kCaption, win::MB_YESNO) != win::IDYES)
            return false;
        scenes_.leaveCollaboration();
    }
    I2DScene& plan = scenes_.get2DScene();
    I3DScene& scene = scenes_.get3DScene();
    PlanModel copy;
    // readChanged clears the flag, so the save below does not ask about the plan again.
    if (readChanged(copy) && !copy.walls().empty())
        scenes_.buildHouseFromPlan(copy);
    // No discards the old scene; yes followed by a failed save keeps it.
    if (scenes_.isSceneOpen() && win::messageBox(kSaveOldScene, kCaption, win::MB_YESNO) == win::IDYES && !save())
        return false;
    // Clears the underlay, the plan and the 3D scene, forgets the saved roam pose and redraws both
    // views. The scene is then marked new, so the next save becomes save as.
    plan.document().removeCadUnderlay();
    plan.clearPlan();
    plan.document().draw();
    scene.clearScene();
    scene.roamPoseSaved = false;
    scene.renderFrame();
    scenes_.sceneOpen = false;
    scenes_.newScene = true;
    if (afterNewScene)
        afterNewScene();
    return true;
}

bool SceneSaveFlow::saveBeforeReplace(const std::string&)
{
    // Only an explicit no lets the scene go unsaved; any other answer runs save.
    if (win::messageBox(kSaveScene, kCaption, win::MB_YESNO) == win::IDNO)
        return true;
    return save();
}

bool SceneSaveFlow::saveForClose()
{
    // closing is reset after the save, so later saves ask about a changed plan again.
    closing = true;
    const bool saved = save();
    closing = false;
    return saved;
}

bool SceneSaveFlow::houseDisplayCommand(int id)
{
    I3DHouseMag& house = scenes_.get3DScene().house();
    // Each known command id switches one house display option and redraws; an unknown id answers
    // false without drawing.
    switch (id) {
    case 32866: house.setKeepExteriorWalls(true); break;
    case 32867: house.setKeepExteriorWalls(false); break;
    case 32869: house.setShowInteriorWalls(true); break;
    case 32870: house.setShowInteriorWalls(false); break;
    case 32872: house.setKeepFloorsAndCeilings(true); break;
    case 32873: house.setKeepFloorsAndCeilings(false); break;
    default: return false;
    }
    scenes_.get3DScene().renderFrame();
    return true;
}
