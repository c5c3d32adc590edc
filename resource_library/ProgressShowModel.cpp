/*
 * Keeps the two progress texts and the counters current for an IProgressRateBase sink, calling
 * changed() after each update so a view can redraw.
 */
#include "resource_library/ProgressShowModel.h"

#include <clocale>
#include <cstdio>

void ProgressShowModel::reset()
{
    total_ = 0;
    done_ = 0;
    firstLine_ = "正在计算文件总数......";
    secondLine_.clear();
    hidden_ = false;
    changed();
}

void ProgressShowModel::setTotal(int total)
{
    total_ = total;
    firstLine_ = "共有资源文件个数：" + std::to_string(total);
    secondLine_ = "准备数据处理.....";
    changed();
}

void ProgressShowModel::step()
{
    // Counted before the text is built, so the first step reads 1.
    ++done_;
    secondLine_ = "正在处理第" + std::to_string(done_) + "个文件" + "   完成：" + percentText(done_, total_);
    changed();
}

void ProgressShowModel::hide()
{
    hidden_ = true;
    changed();
}

std::string ProgressShowModel::percentText(int done, int total)
{
    // A zero total gives 0.00; 1 of 3 gives 33.33.
    const double percent = total == 0 ? 0.0 : double(done) / double(total) * 100.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0.2f", percent);
    // The figure is shown with a decimal point whatever the user's locale.
    for (char* p = buf; *p; ++p)
        if (*p == ',')
            *p = '.';
    return buf;
}
