#pragma once

#include <QTreeWidget>

// A report list that shows a progress bar in one column of every visible row;
// the bar's position is the number written in the row's third column.
class CListCtrlEx : public QTreeWidget
{
public:
    explicit CListCtrlEx(QWidget* parent);

    void setProgressColumn(int column);
    int progressColumn() const { return progressColumn_; }

    // The position a row's third-column text gives: a decimal number with its
    // fraction dropped, clamped to 0..100; 0 when it is no number.
    static int progressOf(const QString& text);

private:
    int progressColumn_ = -1;
};
