/*
 * A flat tree widget whose delegate draws a 0–100 progress bar in place of the text of the chosen
 * column's cells; every other column paints normally.
 */
#include "app/ui/CListCtrlEx.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws the bar over the progress column of each row the view paints, which
// is every visible row and no other.
class ProgressDelegate : public QStyledItemDelegate
{
public:
    explicit ProgressDelegate(CListCtrlEx* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != list_->progressColumn()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(0, 1, -4, -1);
        bar.minimum = 0;
        bar.maximum = 100;
        // The value comes from column 2 of the same row, not from the painted cell, so changing
        // that text moves the bar on the next repaint.
        bar.progress = CListCtrlEx::progressOf(index.sibling(index.row(), 2).data().toString());
        bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
    }

private:
    CListCtrlEx* list_;
};

} // namespace

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemDelegate(new ProgressDelegate(this));
}

void CListCtrlEx::setProgressColumn(int column)
{
    progressColumn_ = column;
    // The visible rows repaint at once; the initial -1 matches no column, so no bar shows until a
    // column is set.
    viewport()->update();
}

int CListCtrlEx::progressOf(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return 0;
    // For example "42.9" gives 42, "150" gives 100 and "-3" gives 0.
    return std::clamp(static_cast<int>(v), 0, 100);
}
