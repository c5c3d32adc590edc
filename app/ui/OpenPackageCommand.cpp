/*
 * Lets the user pick an export package, reads it into the library while the shared progress window
 * shows, then registers what was read. The progress window is shown and reset before reading, so
 * each package starts from an empty bar. The command handler installed below discards the result,
 * which only tells callers whether resources were registered.
 */
#include "app/ui/OpenPackageCommand.h"

#include "app/ui/CMainFrame.h"
#include "resource_library/PictureExtensionSet.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ResourcePackage.h"
#include "resource_library/ui/CProgressShowDlg.h"

#include <iostream>
#include <string>

bool openResourcePackage(CMainFrame& frame, ResourceMag& library)
{
    std::string path;
    // An accepted dialog that returns an empty path counts as nothing chosen.
    if (!frame.chooseOpenFile(QStringLiteral("Nestiva下载资源 Files (*.nvsx)"), path) || path.empty())
        return false;
    CProgressShowDlg* progress = getProgressShowDlg();
    progress->show();
    progress->reset();
    ResourceFileList entries;
    // A refused package has shown its message and hidden the window.
    if (!readResourcePackage(library, path, progress, PictureExtensionSet::getInstance(), entries)) {
        // The reason is logged to stderr, since the user has already seen the reader's message.
        std::cerr << "open package " << path << ": " << lastPackageError() << '\n';
        return false;
    }
    // The window stays up through registration and is hidden afterwards; the result is
    // registration's alone.
    const bool registered = registerPackageResources(library, entries);
    progress->hide();
    return registered;
}

void installOpenPackageCommand(CMainFrame& frame, ResourceMag& library)
{
    // Both are captured by reference, so the frame and the library must outlive the handler.
    frame.setCommandHandler(CMainFrame::ID_OPEN_PACKAGE, [&frame, &library] { openResourcePackage(frame, library); });
}
