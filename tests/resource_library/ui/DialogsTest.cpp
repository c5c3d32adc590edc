// The export settings dialog keeps the file-name rule and refuses an empty
// path; the progress window shows the progress texts and hides itself.
#include "platform/win/MessageBox.h"
#include "resource_library/ui/CCompressProSetDlg.h"
#include "resource_library/ui/CProgressShowDlg.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The application comes from the shell tests' main (offscreen).
QApplication& app()
{
    return *qApp;
}

}  // namespace

TEST(CCompressProSetDlg, BrowseAppendsExtensionAndOkNeedsAPath)
{
    app();
    std::vector<std::string> messages;
    // Each message box is recorded and answered with IDOK. The hook is cleared at the end, and no
    // ASSERT comes before that point.
    win::setMessageBoxFunction([&](const std::string& text, const std::string&, int) {
        messages.push_back(text);
        return win::IDOK;
    });
    CCompressProSetDlg dlg;
    // The extension check is case-sensitive: "a.NVSX" still gets ".nvsx" appended, while "b.nvsx"
    // is kept as it is.
    const std::pair<QString, QString> cases[] = {
        {"/tmp/a.NVSX", "/tmp/a.NVSX.nvsx"}, {"/tmp/b.nvsx", "/tmp/b.nvsx"}, {"/tmp/c", "/tmp/c.nvsx"}};
    for (const auto& c : cases) {
        dlg.setPathChooser([&](QWidget*) { return c.first; });
        dlg.OnBnClickedBrowse();
        EXPECT_EQ(dlg.path(), c.second);
    }
    // An empty choice stands for cancel, and the path from the last case stays.
    dlg.setPathChooser([](QWidget*) { return QString(); });
    dlg.OnBnClickedBrowse();
    EXPECT_EQ(dlg.path(), "/tmp/c.nvsx") << "cancel keeps the path";

    dlg.setPath("");
    dlg.show();
    // Accepting with an empty path shows the message and leaves the dialog open.
    dlg.accept();
    EXPECT_EQ(messages, std::vector<std::string>{"必须填写文件名！"});
    EXPECT_TRUE(dlg.isVisible());
    dlg.setPath("/tmp/x.nvsx");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    win::setMessageBoxFunction(nullptr);
}

TEST(CProgressShowDlg, ShowsTheTextsAndHides)
{
    app();
    CProgressShowDlg* dlg = getProgressShowDlg();
    dlg->show();
    dlg->reset();
    // With a total of 5 and two steps, 2/5 gives the "第2个" and "40.00" texts checked below. The
    // labels are found by their numeric object names.
    dlg->setTotal(5);
    dlg->step();
    dlg->step();
    auto* second = dlg->findChild<QLabel*>("1103");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text(), QStringLiteral("正在处理第2个文件   完成：40.00"));
    EXPECT_EQ(dlg->findChild<QLabel*>("1019")->text(), QStringLiteral("共有资源文件个数：5"));
    dlg->hide();
    EXPECT_FALSE(dlg->isVisible());
}
