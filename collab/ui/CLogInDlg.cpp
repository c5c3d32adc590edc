/*
 * Builds the fixed-size login dialog with absolute geometry: two line edits and three bitmap
 * buttons over a background picture. Login accepts only with a non-empty user name; register and
 * exit both reject and are told apart by registerMark. Bitmaps load on the first show, and focus
 * returns to the user field whenever the window activates.
 */
#include "collab/ui/CLogInDlg.h"

#include "platform/win_gui/CMyBitmapButtonT.h"

#include "platform/win/MessageBox.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

CLogInDlg::CLogInDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("CLogInDlg");
    setWindowTitle(QString());
    setFixedSize(312, 200); // 208 x 122 dialog units
    userEdit_ = new QLineEdit(this);
    userEdit_->setObjectName("1005");
    userEdit_->setGeometry(118, 84, 160, 22);
    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setObjectName("1006");
    passwordEdit_->setEchoMode(QLineEdit::Password);
    passwordEdit_->setGeometry(118, 116, 160, 22);
    login_ = new CMyBitmapButtonT(this);
    login_->setObjectName("1");
    login_->setGeometry(40, 154, 70, 28);
    exit_ = new CMyBitmapButtonT(this);
    exit_->setObjectName("2");
    exit_->setGeometry(121, 154, 70, 28);
    register_Button_ = new CMyBitmapButtonT(this);
    register_Button_->setObjectName("3");
    register_Button_->setGeometry(202, 154, 70, 28);
    connect(login_, &QAbstractButton::clicked, this, [this] { OnLogIn(); });
    connect(exit_, &QAbstractButton::clicked, this, [this] { OnExit(); });
    connect(register_Button_, &QAbstractButton::clicked, this, [this] { OnRegister(); });
    // Return in the password field logs in just as the login button does.
    connect(passwordEdit_, &QLineEdit::returnPressed, this, [this] { OnLogIn(); });
}

void CLogInDlg::OnLogIn()
{
    userName_ = userEdit_->text();
    password_ = passwordEdit_->text();
    // The password is scrambled with the name as key: no login without a name.
    if (userName_.isEmpty()) {
        win::messageBox("用户名不能为空");
        return;
    }
    accept();
}

void CLogInDlg::OnRegister()
{
    // The mark is set before reject, so a caller reading registerMark after exec returns sees it.
    register_ = true;
    reject();
}

void CLogInDlg::OnExit()
{
    reject();
}

void CLogInDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // firstPaint_ limits bitmap loading and the first focus to the first show; later shows keep
    // the loaded bitmaps.
    if (firstPaint_) {
        firstPaint_ = false;
        login_->loadBitmaps("res/登陆-1.BMP", "res/登陆-2.BMP", "res/登陆-2.BMP", "res/登陆-2.BMP");
        exit_->loadBitmaps("res/退出-1.BMP", "res/退出-2.BMP", "res/退出-2.BMP", "res/退出-2.BMP");
        register_Button_->loadBitmaps("res/注册-1.BMP", "res/注册-2.BMP", "res/注册-2.BMP", "res/注册-2.BMP");
        userEdit_->setFocus();
    }
}

bool CLogInDlg::event(QEvent* event)
{
    // Focus moves to the user field on every activation, before the base class handles the event.
    if (event->type() == QEvent::WindowActivate)
        userEdit_->setFocus();
    return QDialog::event(event);
}

void CLogInDlg::paintEvent(QPaintEvent*)
{
    // The background is read from disk on each paint; when the file is missing nothing is drawn
    // over the default background.
    QPixmap background("res/logDlg.bmp");
    if (background.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, background);
}
