#pragma once

class CMainFrame;
class ResourceMag;

// The main frame's open-package command ("加载导出资源"): asks for an export
// package, reads it into the library with the progress window and registers
// its resources. False when nothing was chosen or the package was refused.
bool openResourcePackage(CMainFrame& frame, ResourceMag& library);

// Registers the command with the frame (command 32922; the frame also runs
// it for the library panel's message 10051).
void installOpenPackageCommand(CMainFrame& frame, ResourceMag& library);
