/*
 * Shows transfer rows in a tree list. collab::TransferRowTable holds the row data, and this dialog
 * only draws it. The first added row creates the four columns and starts a 200 ms timer. Each tick
 * redraws the rows the table reports as changed, then runs the tick hook. The table's show handler
 * shows and raises the dialog.
 */
#include "collab/ui/CTranslateProgress.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

CTranslateProgress* CTranslateProgress::getInstance(QWidget* parent, ListFactory makeList)
{
    // The static is made on the first call only; the parent and factory of any later call are
    // ignored.
    static CTranslateProgress* instance = new CTranslateProgress(parent, std::move(makeList));
    return instance;
}

CTranslateProgress::CTranslateProgress(QWidget* parent, ListFactory makeList) : QDialog(parent)
{
    setWindowTitle("上传下载进度显示对话框");
    // 261 x 143 dialog units.
    resize(435, 232);
    list_ = makeList ? makeList(this) : new QTreeWidget(this);
    list_->setObjectName("1062");
    list_->setRootIsDecorated(false);
    list_->setColumnCount(0);
    auto* close = new QPushButton("关闭", this);
    close->setObjectName("1003");
    connect(close, &QPushButton::clicked, this, [this] { hide(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    timer_ = new QTimer(this);
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    table_.setShowHandler([this] { show(); raise(); });
}

void CTranslateProgress::showList()
{
    table_.showList();
}

void CTranslateProgress::addTransferRow(const std::string& name, const std::string& label, bool download, float progress)
{
    // The columns and the timer are set up only while the table reports none made, so the timer
    // starts only once a row exists.
    if (!table_.columnsMade()) {
        list_->setColumnCount(4);
        list_->setHeaderLabels({"资源名称", "进度显示", "进度显示", "上传/下载"});
        for (int c = 0; c < 4; ++c)
            list_->setColumnWidth(c, 100);
        timer_->start();
    }
    table_.addTransferRow(name, label, download, progress);
    auto cells = table_.cells();
    auto* item = new QTreeWidgetItem(list_);
    (void)item;
    // The new tree item is the last one and matches the table's last row, so cells.size() - 1 is
    // its index: 0 for the first row.
    showCells(static_cast<int>(cells.size()) - 1);
}

void CTranslateProgress::showCells(int index)
{
    auto cells = table_.cells();
    QTreeWidgetItem* item = list_->topLevelItem(index);
    if (!item || index < 0 || index >= static_cast<int>(cells.size()))
        return;
    for (int c = 0; c < 4; ++c)
        item->setText(c, QString::fromStdString(cells[static_cast<std::size_t>(index)][static_cast<std::size_t>(c)]));
}

void CTranslateProgress::OnTimer()
{
    for (int index : table_.tick())
        showCells(index);
    list_->viewport()->update();
    if (tickHook_)
        tickHook_();
}
