#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace win {

namespace {

int qtMessageBox(const std::string& text, const std::string& caption, int buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    if (buttons == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

MessageBoxFunction& current()
{
    static MessageBoxFunction f;
    return f;
}

} // namespace

int messageBox(const std::string& text, const std::string& caption, int buttons)
{
    if (current())
        return current()(text, caption, buttons);
    return qtMessageBox(text, caption, buttons);
}

MessageBoxFunction setMessageBoxFunction(MessageBoxFunction function)
{
    MessageBoxFunction previous = std::move(current());
    current() = std::move(function);
    return previous;
}

} // namespace win
