#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CDomivoApp;
class CMainFrame;
class ISceneMag;
class QWidget;

namespace collab {
class FileTransferServiceHolder;
}

// The transfer list and the resource transfer commands of the collaboration
// menu, made with the frame's panels after login: "上传资源" offers the library's resources, "下载资源"
// the server's description list; the chosen names are queued.
void installTransfer(CDomivoApp& app);
// The same for one frame (tests call it directly).
void createTransfer(CMainFrame& frame);
// A resource missing from the shared scene is fetched for its waiting models.
void linkTransferToScene(ISceneMag& scenes);
// The scene manager goes: fetched resources place nothing any more.
void unlinkTransferFromScene();
// The holder once the transfer is made (null before the login).
collab::FileTransferServiceHolder* transferHolder();

// Chooses resources to transfer: uploads from the library, downloads from the
// offered (name, caption) items; answers the chosen names, none when
// cancelled. The library's resource chooser unless replaced (tests).
using TransferChooser = std::function<std::vector<std::string>(
    QWidget* parent, bool download, const std::vector<std::pair<std::string, std::string>>& offered)>;
void setTransferChooser(TransferChooser chooser);
