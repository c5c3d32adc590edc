/*
 * Turns the folder table's "url" entry into a QUrl and loads it into the browser view on the first
 * update, and again with a reload on each activation.
 */
#include "app/ui/CHTView.h"

#include "folders/folderMag.h"

#include <QDir>
#include <QFileInfo>

CHTView::CHTView(QWidget* parent) : QWebEngineView(parent)
{
    setObjectName("webView");
}

QUrl CHTView::addressOf(const std::string& entry)
{
    const QString text = QString::fromStdString(entry);
    if (text.isEmpty())
        return QUrl();
    QUrl url(text);
    if (url.isValid() && url.scheme().size() > 1) // "c:" is no scheme
        return url;
    // A relative entry such as "page.html" has an empty scheme, so it becomes a file URL under the
    // current working folder.
    return QUrl::fromLocalFile(QFileInfo(QDir::current(), text).absoluteFilePath());
}

void CHTView::navigate()
{
    setUrl(addressOf(folderMag::Instance().getFolder("url")));
}

void CHTView::OnInitialUpdate()
{
    navigate();
}

void CHTView::OnActivate()
{
    navigate();
    reload();
}
