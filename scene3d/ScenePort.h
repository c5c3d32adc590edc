#pragma once

#include "scene3d/ImplNameServiceUtil.h"

#include <memory>

namespace Daz { class Stagewell; }

// The scene port with the scene's three callback objects installed: the
// program makes one at start-up (the tools and tests too) and keeps it
// until the end.
class ScenePort
{
public:
    ScenePort();
    ~ScenePort();

    Daz::Stagewell& port() { return *port_; }

private:
    ImplNameServiceUtil names_;
    std::unique_ptr<Daz::Stagewell> port_;
};
