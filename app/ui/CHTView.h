#pragma once

#include <QWebEngineView>

#include <string>

// The web view: a browser view that shows the folder table's "url" entry
// (a file in the working folder, or a full address).
class CHTView : public QWebEngineView
{
public:
    explicit CHTView(QWidget* parent);

    // The address the "url" entry names: an absolute address stays as it is,
    // anything else is a file under the working folder.
    static QUrl addressOf(const std::string& entry);

    // Initial update: navigates to the entry.
    void OnInitialUpdate();
    // Activation: navigates to the entry again and refreshes the page.
    void OnActivate();

private:
    void navigate();
};
