/*
 * Hands a file that exists to the desktop's handler for its type, as an absolute local file URL
 * through Qt's desktop services.
 */
#include "platform/win_gui/DesktopOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace win {

bool openWithDesktop(const std::string& path)
{
    QFileInfo info(QString::fromStdString(path));
    if (!info.exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace win
