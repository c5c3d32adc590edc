#pragma once

class CMainFrame;
class ISceneMag;

// Gives the main frame the plan side of its hooks and commands: the wall
// count, starting and ending wall drawing, undo and redo from the tool bar,
// and the DXF underlay import (32884).
void linkPlanToFrame(CMainFrame& frame, ISceneMag& scenes);

// The DXF import: an open-file dialog; on a chosen file the underlay follows
// panning, is loaded, and the plan view is shown with drawing started. The
// working folder is kept.
void importCadUnderlay(CMainFrame& frame, ISceneMag& scenes);
