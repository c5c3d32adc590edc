#include "scene3d/ISceneMag.h"

#include "input/InputCollector.h"
#include "folders/folderMag.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/win/MessageBox.h"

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
    if (message.kind == IInputMsg::MOUSE_MOVE && dropState_ != kDropNone && dropState_ != kDropConsumed)
        completeDrop(message);
    if (message.view == IInputMsg::VIEW_PLAN)
        scene2D_->dispatcher().dispatch(message);
}

// Plans open from either view; the 3D side (models, pictures, scenes) is
// not built yet, so those drops are consumed without effect.
void ISceneMag::completeDrop(const IInputMsg&)
{
    const int kind = kindOf_ ? kindOf_(dropResourceName_) : 0;
    if (kind == 1)
        openPlanFile(dropResourceName_);
    dropState_ = kDropConsumed;
}

bool ISceneMag::openPlanFile(const std::string& name)
{
    planName_ = name;
    const std::string path = folderMag::Instance().getFolder("2dfile") + name;
    scene2D_->setPlanPath(path);
    if (!scene2D_->loadPlanFile(path)) {
        win::messageBox("房型文件读取失败：" + path, "提示");
        return false;
    }
    if (planOpened_)
        planOpened_();
    return true;
}
