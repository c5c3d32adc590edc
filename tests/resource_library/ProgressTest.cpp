// The progress texts and the package file-name rule.
#include "resource_library/PackageFileName.h"
#include "resource_library/ProgressShowModel.h"

#include <gtest/gtest.h>

#include <clocale>

// reset shows the counting text with an empty second line, setTotal(5) shows the total, and each
// step updates the second line with the file number and percentage.
TEST(ProgressShowModel, TextsFollowTheSteps)
{
    ProgressShowModel p;
    p.reset();
    EXPECT_EQ(p.firstLine(), "正在计算文件总数......");
    EXPECT_EQ(p.secondLine(), "");
    EXPECT_FALSE(p.hidden());
    p.setTotal(5);
    EXPECT_EQ(p.firstLine(), "共有资源文件个数：5");
    EXPECT_EQ(p.secondLine(), "准备数据处理.....");
    p.step();
    p.step();
    // Two steps out of five: 2 / 5 = 40%, printed with two decimals as "40.00".
    EXPECT_EQ(p.secondLine(), "正在处理第2个文件   完成：40.00");
    p.hide();
    EXPECT_TRUE(p.hidden());
}

TEST(ProgressShowModel, ZeroTotalShowsZeroWhateverTheLocale)
{
    ProgressShowModel p;
    p.reset();
    p.step();
    // With no total set, a step shows 0.00 instead of dividing by zero.
    EXPECT_EQ(p.secondLine(), "正在处理第1个文件   完成：0.00");
    // Under a locale whose decimal separator is a comma, percentText must still print a point: 1 /
    // 3 gives "33.33"; the check is skipped where that locale is not installed.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(ProgressShowModel::percentText(1, 3), "33.33");
        std::setlocale(LC_NUMERIC, "C");
    }
}

// Only the exact lowercase ".nvsx" suffix is kept; ".NVSX", ".zip" or no extension get ".nvsx"
// appended, and a dot in a directory name does not count as an extension.
TEST(PackageFileName, AppendsExtensionUnlessExactlyNvsx)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/a.nvsx", "/home/u/a.nvsx"},
        {"/home/u/a.NVSX", "/home/u/a.NVSX.nvsx"},
        {"/home/u/a", "/home/u/a.nvsx"},
        {"/home/u/a.zip", "/home/u/a.zip.nvsx"},
        {"/home/u.d/a", "/home/u.d/a.nvsx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(packageFileName(c.first), c.second) << c.first;
}
