#pragma once

class CMainFrame;
class ISceneMag;

// Gives the scene manager and the 3D scene the main frame's hooks: scene and
// plan opened by a drop, the loading box, the question before an open scene
// is replaced, and the camera ratio after the frame's layout changes.
void linkSceneToFrame(CMainFrame& frame, ISceneMag& scenes);
