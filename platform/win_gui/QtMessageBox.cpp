#include "platform/win_gui/QtMessageBox.h"

#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace win {

// Shows a modal Qt box over the active window and maps its answer to the program's message-box
// result codes. installQtMessageBox makes it the default.
int qtMessageBox(const std::string& text, const std::string& caption, int buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    // Only MB_YESNO gets Yes and No buttons; any other button set shows a single OK and returns
    // IDOK.
    if (buttons == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

void installQtMessageBox()
{
    setDefaultMessageBoxFunction(qtMessageBox);
}

} // namespace win
