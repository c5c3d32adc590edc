/*
 * Builds the scene port and installs its parse, save and name-service callbacks.
 */
#include "scene3d/ScenePort.h"

#include "scene3d/ImplParseSceneUtil.h"
#include "scene3d/ImplSaveSceneUtil.h"
#include "sceneio/Stagewell.h"

ScenePort::ScenePort() : port_(std::make_unique<Daz::Stagewell>())
{
    port_->addParseSceneUtil(new ImplParseSceneUtil);
    port_->addSaveSceneUtil(new ImplSaveSceneUtil);
    // names_ is declared before port_, so it outlives the port that holds its address.
    port_->addNameServiceUtil(&names_);
}

ScenePort::~ScenePort() = default;
