#pragma once

#include "input/InputSink.h"
#include "bus/Singleton.h"

#include <functional>
#include <memory>
#include <string>

class I2DScene;

// The scene manager: holder of the plan scene (and, with the 3D side, of the
// 3D scene). Every input message of the views comes here and goes to the
// scene of its view. UI thread only.
class ISceneMag : public Singleton<ISceneMag>, public InputSink
{
public:
    ISceneMag();
    ~ISceneMag() override;

    I2DScene& get2DScene() { return *scene2D_; }

    // View 2 goes to the plan scene's dispatcher; the 3D view's messages have
    // no scene yet.
    void onInput(IInputMsg message) override;

    // Opens the plan `name` from the folder of the type "2dfile": the plan
    // path becomes that folder + name and the file is read into the plan.
    // A plan that cannot be read is reported ("房型文件读取失败：" path) and
    // the opened hook does not run; the result says whether it was read.
    bool openPlanFile(const std::string& name);
    const std::string& currentPlanName() const { return planName_; }

    // Called after a plan was opened (the main frame's title); unset does nothing.
    void setPlanOpenedHook(std::function<void()> hook) { planOpened_ = std::move(hook); }

    // A resource dragged out of the library panel: the panel writes 1 and
    // the name while it drags, -1 when it ends the drag; the next mouse move
    // from a view completes the drop and writes -2.
    static constexpr int kDropPending = 1;
    static constexpr int kDropNone = -1;
    static constexpr int kDropConsumed = -2;
    int dropState() const { return dropState_; }
    void setDropState(int state) { dropState_ = state; }
    const std::string& dropResourceName() const { return dropResourceName_; }
    void setDropResourceName(const std::string& name) { dropResourceName_ = name; }
    // The kind of a library resource (1 plan, 2 scene, 3 model, 4 picture;
    // 0 without description), given by the program; unset means 0.
    void setResourceKindLookup(std::function<int(const std::string&)> lookup) { kindOf_ = std::move(lookup); }

private:
    void completeDrop(const IInputMsg& message);

    std::unique_ptr<I2DScene> scene2D_;
    int dropState_ = kDropNone;
    std::string dropResourceName_;
    std::function<int(const std::string&)> kindOf_;
    std::string planName_;
    std::function<void()> planOpened_;
};
