#pragma once

#include "bus/MessageData.h"

#include <QPointer>

#include <memory>

class CMainFrame;
class ISceneMag;
class WalkTarget;

// The main frame's side of the 3D interaction: the tool bar's furniture
// buttons (10022 remove all furniture, 10024 move, 10025 rotate, 10026
// height), the view-mode hook, the roam walk loop, and the drag modes that
// the tool bar clears before a command and whose end clears its highlight.
class SceneInteractionLink
{
public:
    static constexpr const char* kRemoveAllQuestion = "是否确定从场景中移除所有家具？";

    SceneInteractionLink(CMainFrame& frame, ISceneMag& scenes);
    ~SceneInteractionLink();

    SceneInteractionLink(const SceneInteractionLink&) = delete;
    SceneInteractionLink& operator=(const SceneInteractionLink&) = delete;

    int onRemoveAllFurniture(MessagePtr message);
    int onMoveFurniture(MessagePtr message);
    int onRotateFurniture(MessagePtr message);
    int onAdjustHeight(MessagePtr message);
    // The lights command (no menu item or key reaches it): CSetLightDlg, then
    // the world's ambient and the camera light's colours.
    void setLights();

private:
    CMainFrame& frame_;
    // The frame deletes itself on close, possibly before this link goes.
    QPointer<CMainFrame> frameAlive_;
    ISceneMag& scenes_;
    std::unique_ptr<WalkTarget> walkTarget_;
};
