// The transfer list window, offscreen: columns made by the first row, the
// timer's tick writing the changed rows, "关闭" hiding it and a new row's
// queueing showing it again.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include "collab/ui/CTranslateProgress.h"

TEST(TranslateProgress, RowsColumnsTickAndClose)
{
    CTranslateProgress list(nullptr, nullptr);
    EXPECT_EQ(list.windowTitle(), "上传下载进度显示对话框");
    EXPECT_EQ(list.list()->columnCount(), 0);
    list.showList();
    list.addTransferRow("m1.mesh", "等待中....", false, 0.0f);
    list.addTransferRow("m2.mesh", "等待中....", true, 0.0f);
    QTreeWidget* tree = list.list();
    ASSERT_EQ(tree->columnCount(), 4);
    EXPECT_EQ(tree->headerItem()->text(0), "资源名称");
    EXPECT_EQ(tree->headerItem()->text(1), "进度显示");
    EXPECT_EQ(tree->headerItem()->text(2), "进度显示");
    EXPECT_EQ(tree->headerItem()->text(3), "上传/下载");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(3), "上传");
    EXPECT_EQ(tree->topLevelItem(1)->text(3), "下载");

    list.setRowLabel("m1.mesh", "椅子");
    list.setRowProgress("m1.mesh", 0.5f);
    EXPECT_EQ(tree->topLevelItem(0)->text(2), "0.000000"); // until the tick
    int ticks = 0;
    list.setTickHook([&] { ++ticks; });
    list.OnTimer();
    EXPECT_EQ(tree->topLevelItem(0)->text(2), "50.000000");
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "椅子");
    EXPECT_EQ(tree->topLevelItem(1)->text(2), "0.000000");
    EXPECT_EQ(ticks, 1);

    EXPECT_TRUE(list.isVisible());
    list.findChild<QPushButton*>("1003")->click();
    EXPECT_FALSE(list.isVisible());
    list.showList();
    EXPECT_TRUE(list.isVisible());
}
