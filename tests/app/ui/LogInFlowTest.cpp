// The login and registration loop: what each answer of the server shows and
// which dialog comes next; the dialogs' own rules.
#include <gtest/gtest.h>

#include "app/LogInTexts.h"
#include "app/ui/CDomivoApp.h"
#include "collab/ui/CInputTempUserName.h"
#include "collab/ui/CLogInDlg.h"
#include "platform/win_gui/DialogRunner.h"
#include "collab/ui/RegisterDlg.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <deque>
#include <map>
#include <functional>
#include <stdexcept>

namespace {

// Thrown by the terminate hook that SetUp installs, carrying the exit code up to endCode, so a
// test can leave the app's dialog loop without the process ending.
struct Ended
{
    int code;
};

// Answers the dialogs from a script and records what the loop showed.
class LogInLoop : public ::testing::Test
{
protected:
    using Answer = std::function<int(QDialog&)>;

    // Swaps in three hooks so that `shown` lists, in order, everything the loop showed. Message
    // boxes are recorded as "box:" plus their text and answered with OK. Each dialog run records
    // its object name and is answered by the next scripted Answer. Termination throws Ended.
    void SetUp() override
    {
        previousBox_ = win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
            shown.push_back("box:" + text);
            return win::IDOK;
        });
        previousRunner_ = setDialogRunner([this](QDialog& dialog) {
            shown.push_back(dialog.objectName().toStdString());
            // An empty script throws instead of leaving a modal dialog unanswered, so a loop that
            // shows one dialog more than expected fails the test rather than hanging it.
            if (answers.empty())
                throw std::runtime_error("no answer left for " + dialog.objectName().toStdString());
            // Copied before pop_front, which destroys the front element.
            Answer a = answers.front();
            answers.pop_front();
            return a(dialog);
        });
        CDomivoApp::setTerminate([](int code) { throw Ended{code}; });
    }
    // Puts back the box and dialog hooks that were in place before SetUp.
    void TearDown() override
    {
        win::setMessageBoxFunction(previousBox_);
        setDialogRunner(previousRunner_);
    }

    // These answers press the dialog's own handlers, so the value returned is whatever result
    // those handlers leave on the dialog.
    static int exitLogIn(QDialog& d) { static_cast<CLogInDlg&>(d).OnExit(); return d.result(); }
    static int registerFromLogIn(QDialog& d) { static_cast<CLogInDlg&>(d).OnRegister(); return d.result(); }
    static int cancel(QDialog& d) { d.reject(); return d.result(); }

    // Returns the code carried by Ended. -100 means the call came back without ending the loop, so
    // any EXPECT_EQ against 1 fails.
    int endCode(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const Ended& e) {
            return e.code;
        }
        return -100;
    }

    std::vector<std::string> shown;
    std::deque<Answer> answers;
    win::MessageBoxFunction previousBox_;
    DialogRunnerFunction previousRunner_;
};

} // namespace

TEST_F(LogInLoop, RefusedLoginShowsItsMessageAndTheDialogAgain)
{
    CDomivoApp app(*qApp, {}, "/bin/nestiva");
    struct Case
    {
        int code;
        std::string message; // "" shows nothing
    } cases[] = {
        {-1, "用户名或密码错误！"},
        {0, "用户名已经处于登陆状态，可能原因：1、重新登录时间间隔太短，请等待几秒后在试；2、该用户名正在被某个用户使用。"},
        {-2, std::string("软件版本太低，需要下载最新版本！下载地址：") + kDownloadPage},
        {5, ""},
        {-9, ""},
    };
    // For each refusal code the scripted exit ends the loop with 1. A non-empty message must
    // appear as a box just before the login dialog. For example, code 5 expects only
    // {"CLogInDlg"}, and code -1 expects the box first and then the dialog.
    for (const Case& c : cases) {
        shown.clear();
        answers = {exitLogIn};
        EXPECT_EQ(endCode([&] { app.onLogInFailed(c.code); }), 1) << c.code;
        std::vector<std::string> expected;
        if (!c.message.empty())
            expected.push_back("box:" + c.message);
        expected.push_back("CLogInDlg");
        EXPECT_EQ(shown, expected) << c.code;
    }
}

TEST_F(LogInLoop, RegistrationAnswersLeadBackToTheirDialogs)
{
    CDomivoApp app(*qApp, {}, "/bin/nestiva");
    struct Case
    {
        int code;
        const char* reason;
    } cases[] = {{-1, "用户名已被注册"}, {-2, "邮箱已被注册使用"}, {3, "信息填写有误"}};
    // Each code shows a box with the fixed prefix and its reason, then the registration form.
    // Cancelling the form returns to login, whose exit gives 1, so each case records three
    // entries.
    for (const Case& c : cases) {
        shown.clear();
        answers = {cancel, exitLogIn}; // registration cancelled goes back to login
        EXPECT_EQ(endCode([&] { app.onRegisterFailed(c.code); }), 1);
        EXPECT_EQ(shown, (std::vector<std::string>{std::string("box:注册失败，原因：") + c.reason, "RegisterDlg",
                                                   "CLogInDlg"}));
    }
    shown.clear();
    answers = {exitLogIn};
    // A successful registration shows its box and goes straight to login, with no form in between.
    EXPECT_EQ(endCode([&] { app.onRegisterOk(); }), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"box:恭喜您，注册成功！", "CLogInDlg"}));
}

TEST_F(LogInLoop, ClosingTheLoginDialogEndsWithCodeOneAndRegisterOpensTheForm)
{
    CDomivoApp app(*qApp, {}, "/bin/nestiva");
    // Rejecting the login dialog ends the loop with 1, the same code its exit handler gives.
    answers = {cancel};
    EXPECT_EQ(endCode([&] { app.showLogInDlg(); }), 1);

    shown.clear();
    // Register opens the form. Cancelling it comes back to a second login dialog, whose exit ends
    // the run.
    answers = {registerFromLogIn, cancel, exitLogIn};
    EXPECT_EQ(endCode([&] { app.showLogInDlg(); }), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"CLogInDlg", "RegisterDlg", "CLogInDlg"}));
}

TEST_F(LogInLoop, LoginThatCannotBeSentIsReportedAndAskedAgain)
{
    CDomivoApp app(*qApp, {}, "/bin/nestiva"); // no login service: nothing can be sent
    // Fills both fields and presses log-in. Without a service the send fails, so the network box
    // is shown and the login dialog comes again. The typed name is still held by the app
    // afterwards.
    answers = {[](QDialog& d) {
                   auto& login = static_cast<CLogInDlg&>(d);
                   login.userEdit()->setText("amy");
                   login.passwordEdit()->setText("pw");
                   login.OnLogIn();
                   return d.result();
               },
               exitLogIn};
    EXPECT_EQ(endCode([&] { app.showLogInDlg(); }), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"CLogInDlg", std::string("box:") + kNetworkFailedText, "CLogInDlg"}));
    EXPECT_EQ(app.userName(), "amy");
}

TEST_F(LogInLoop, LoginDialogRefusesAnEmptyUserName)
{
    // Runs the dialog's handler directly, outside the loop. The box hook from SetUp still records
    // the refusal.
    CLogInDlg dialog;
    dialog.passwordEdit()->setText("pw");
    dialog.OnLogIn();
    // The result stays 0 after the refusal, and only a second press with a name accepts the
    // dialog.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"box:用户名不能为空"}));
    dialog.userEdit()->setText("amy");
    dialog.OnLogIn();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.userName(), "amy");
    EXPECT_EQ(dialog.password(), "pw");
    EXPECT_FALSE(dialog.registerMark());
}

TEST_F(LogInLoop, RegisterFormChecksItsRequiredFieldsInOrder)
{
    // Fields are checked in the order user, password, email, and each OnOK shows one box. The
    // first case leaves all three empty, yet only the user message appears, so checking stops at
    // the first empty field.
    struct Case
    {
        const char *user, *password, *email, *message;
    } cases[] = {
        {"", "", "", "用户名不能为空"},
        {"amy", "", "a@b", "用户密码不能为空"},
        {"amy", "pw", "", "邮箱不能为空"},
        {"amy", "pw", "a@b", nullptr},
    };
    // A new form for each case, so no text carries over from the case before.
    for (const Case& c : cases) {
        RegisterDlg dialog;
        dialog.setText(RegisterDlg::IDC_USER, c.user);
        dialog.setText(RegisterDlg::IDC_PASSWORD, c.password);
        dialog.setText(RegisterDlg::IDC_EMAIL, c.email);
        shown.clear();
        dialog.OnOK();
        if (c.message) {
            EXPECT_EQ(shown, (std::vector<std::string>{std::string("box:") + c.message}));
            EXPECT_EQ(dialog.result(), 0);
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.text(RegisterDlg::IDC_USER), "amy");
        }
    }
}

// What the user typed stays: a refused registration brings its form back
// filled in (lists chosen level by level), and the login dialog that follows a
// registration or a refused login shows the last name.
TEST_F(LogInLoop, FormsKeepWhatWasTyped)
{
    CDomivoApp app(*qApp, {}, "/bin/nestiva");
    std::string location1, location2;
    // Sets every text field. When the first location list has entries, it picks the last one and
    // calls the handler that fills the second list before picking that list's last entry. The
    // chosen texts are kept for the comparison. With an empty list, both stay empty and so must
    // the form's texts.
    auto fill = [&](QDialog& d) {
        auto& form = static_cast<RegisterDlg&>(d);
        form.setText(RegisterDlg::IDC_USER, "amy");
        form.setText(RegisterDlg::IDC_PASSWORD, "secret");
        form.setText(RegisterDlg::IDC_EMAIL, "amy@example.com");
        form.setText(RegisterDlg::IDC_FULL_NAME, "李艾米");
        QComboBox* level1 = form.combo(RegisterDlg::IDC_LOCATION1);
        if (level1->count() > 0) {
            level1->setCurrentIndex(level1->count() - 1);
            form.OnSelectLocation1(level1->currentIndex());
            QComboBox* level2 = form.combo(RegisterDlg::IDC_LOCATION2);
            level2->setCurrentIndex(level2->count() - 1);
            location1 = level1->currentText().toStdString();
            location2 = level2->currentText().toStdString();
        }
        form.OnOK();
        return form.result();
    };
    std::map<int, std::string> seen;
    // Records each field's text, then rejects the form so the loop moves on to the login dialog.
    auto look = [&](QDialog& d) {
        auto& form = static_cast<RegisterDlg&>(d);
        for (int id : {RegisterDlg::IDC_USER, RegisterDlg::IDC_PASSWORD, RegisterDlg::IDC_EMAIL,
                       RegisterDlg::IDC_FULL_NAME, RegisterDlg::IDC_LOCATION1, RegisterDlg::IDC_LOCATION2})
            seen[id] = form.text(id);
        d.reject();
        return d.result();
    };
    std::string loginName = "?";
    auto lookAtLogIn = [&](QDialog& d) {
        loginName = static_cast<CLogInDlg&>(d).userEdit()->text().toStdString();
        static_cast<CLogInDlg&>(d).OnExit();
        return d.result();
    };

    // Without a network the registration cannot go out: the form comes again.
    answers = {fill, look, lookAtLogIn};
    // Expected path: fill presses OK, the send fails, the form comes back and look reads it, its
    // rejection leads to login, and lookAtLogIn exits with 1.
    EXPECT_EQ(endCode([&] { app.showRegisterDlg(); }), 1);
    EXPECT_EQ(seen[RegisterDlg::IDC_USER], "amy");
    EXPECT_EQ(seen[RegisterDlg::IDC_PASSWORD], "secret");
    EXPECT_EQ(seen[RegisterDlg::IDC_EMAIL], "amy@example.com");
    EXPECT_EQ(seen[RegisterDlg::IDC_FULL_NAME], "李艾米");
    EXPECT_EQ(seen[RegisterDlg::IDC_LOCATION1], location1);
    EXPECT_EQ(seen[RegisterDlg::IDC_LOCATION2], location2);
    EXPECT_EQ(loginName, "amy") << "the registered name stands in the login dialog";

    // The server's refusal brings the same form back.
    seen.clear();
    answers = {look, lookAtLogIn};
    // Only the form and the login dialog are scripted here. The box shown before the form is
    // answered by the box hook, not by the script.
    EXPECT_EQ(endCode([&] { app.onRegisterFailed(-1); }), 1);
    EXPECT_EQ(seen[RegisterDlg::IDC_USER], "amy");
    EXPECT_EQ(seen[RegisterDlg::IDC_EMAIL], "amy@example.com");

    // After a registration that succeeded, and after a refused login, the name stays.
    loginName = "?";
    // Each of these runs shows only the login dialog, whose name field must still hold the name
    // typed into the form.
    answers = {lookAtLogIn};
    EXPECT_EQ(endCode([&] { app.onRegisterOk(); }), 1);
    EXPECT_EQ(loginName, "amy");
    loginName = "?";
    answers = {lookAtLogIn};
    EXPECT_EQ(endCode([&] { app.onLogInFailed(-1); }), 1);
    EXPECT_EQ(loginName, "amy");
}

TEST_F(LogInLoop, CollaborationPasswordIgnoresAnEmptyConfirm)
{
    // OnOK with an empty field leaves the result at 0. Once text is set, it accepts, and
    // narrowText returns the same text.
    CInputTempUserName dialog;
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), 0);
    dialog.edit()->setText("协同1");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.narrowText(), "协同1");
}
