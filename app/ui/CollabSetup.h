#pragma once

#include <functional>

class CDomivoApp;
class CMainFrame;
class CTalkDlg;
class ISceneMag;

// Shared editing and talk in the program: the talk factories and their
// backlog on the network host from the start (the login's client list comes
// before the panel), then at login the scene-edit service and the contact
// panel; the frame's commands 32861 and 32862 and its collaborating hook.
void installCollaboration(CDomivoApp& app);

// The talk factories and the backlog on the host, once per process; after
// the host's address source is set, before the login.
void registerTalkBacklog();

// Told once when the connection to the server drops.
inline constexpr const char* kConnectionLostText =
    "与服务器的连接已断开，协同编辑已结束。场景仍可在本机编辑和保存；重新启动程序才能再次连接服务器。";
inline constexpr const char* kConnectionLostCaption = "提示";

// Whether the account is logged in and the server connection is up.
using OnlineCheck = std::function<bool()>;

// The steps for one frame and scene manager (tests call them directly).
// Offline, 32861 only says so (nobody could join the shared scene).
void linkCollaborationCommands(CMainFrame& frame, ISceneMag& scenes, OnlineCheck online);
// The server connection has gone: shared editing is left as 32862 leaves it
// (the scene stays open and editable), the contact panel empties, and the
// user is told.
void endCollaborationOnLoss(CMainFrame& frame, ISceneMag& scenes);
// The scene-edit service on the host, its events to the scene manager.
void startSceneService(ISceneMag& scenes);
// The contact panel, handed to the frame; its talk service is made at its
// first paint.
CTalkDlg* createTalkPanel(CMainFrame& frame);
