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

// The steps for one frame and scene manager (tests call them directly).
void linkCollaborationCommands(CMainFrame& frame, ISceneMag& scenes);
// The scene-edit service on the host, its events to the scene manager.
void startSceneService(ISceneMag& scenes);
// The contact panel, handed to the frame; its talk service is made at its
// first paint.
CTalkDlg* createTalkPanel(CMainFrame& frame);
