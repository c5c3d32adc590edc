#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

// The collaboration password dialog (dialog 269): confirm does nothing while
// the text is empty.
class CInputTempUserName : public QDialog
{
public:
    enum { IDC_TEXT = 1005 };

    explicit CInputTempUserName(QWidget* parent = nullptr);

    QString text() const { return text_; }
    const std::string& narrowText() const { return narrow_; }
    QLineEdit* edit() const { return edit_; }

    void OnOK();

private:
    QLineEdit* edit_;
    QString text_;
    std::string narrow_;
};
