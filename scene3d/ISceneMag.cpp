#include "scene3d/ISceneMag.h"

#include "input/InputCollector.h"
#include "folders/folderMag.h"
#include "plan2d/doc/I2DScene.h"

ISceneMag::ISceneMag() : scene2D_(std::make_unique<I2DScene>())
{
    InputCollector::instance().setSink(this);
}

ISceneMag::~ISceneMag()
{
    InputCollector::instance().setSink(nullptr);
}

void ISceneMag::onInput(IInputMsg message)
{
    if (message.view == IInputMsg::VIEW_PLAN)
        scene2D_->dispatcher().dispatch(message);
}

void ISceneMag::openPlanFile(const std::string& name)
{
    planName_ = name;
    const std::string path = folderMag::Instance().getFolder("2dfile") + name;
    scene2D_->setPlanPath(path);
    scene2D_->loadPlanFile(path);
    if (planOpened_)
        planOpened_();
}
