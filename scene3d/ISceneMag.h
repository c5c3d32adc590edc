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
    void openPlanFile(const std::string& name);
    const std::string& currentPlanName() const { return planName_; }

    // Called after a plan was opened (the main frame's title); unset does nothing.
    void setPlanOpenedHook(std::function<void()> hook) { planOpened_ = std::move(hook); }

private:
    std::unique_ptr<I2DScene> scene2D_;
    std::string planName_;
    std::function<void()> planOpened_;
};
