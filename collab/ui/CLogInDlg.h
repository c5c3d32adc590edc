#pragma once

#include <QDialog>
#include <QPixmap>

class CMyBitmapButtonT;
class QLineEdit;

// The login dialog (dialog 332): user name and password, or the way to the
// registration form. Accepted with the texts; rejected with the register mark
// set (register) or clear (exit).
class CLogInDlg : public QDialog
{
public:
    enum { IDC_USER = 1005, IDC_PASSWORD = 1006, IDC_LOGIN = 1, IDC_EXIT = 2, IDC_REGISTER = 3 };

    explicit CLogInDlg(QWidget* parent = nullptr);

    QString userName() const { return userName_; }
    QString password() const { return password_; }
    bool registerMark() const { return register_; }

    QLineEdit* userEdit() const { return userEdit_; }
    QLineEdit* passwordEdit() const { return passwordEdit_; }

    void OnLogIn();
    void OnRegister();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    QLineEdit* userEdit_;
    QLineEdit* passwordEdit_;
    CMyBitmapButtonT* login_;
    CMyBitmapButtonT* exit_;
    CMyBitmapButtonT* register_Button_;
    QString userName_, password_;
    bool firstPaint_ = true;
    bool register_ = false;
};
