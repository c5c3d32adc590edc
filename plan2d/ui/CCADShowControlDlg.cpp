/*
 * Runs the layer dialog with two sorted lists of items, each item carrying its layer index as user
 * data and its name from names. The caller sets names, layerCount, shown and fillPending; the
 * lists are filled lazily, at the first paint or at OK. A selection or a button press moves the
 * first selected item to the other list, and OK collects the indexes in the shown list into
 * shownResult.
 */
#include "plan2d/ui/CCADShowControlDlg.h"

#include "platform/win_gui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CCADShowControlDlg::CCADShowControlDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("CCADShowControlDlg");
    setWindowTitle("CAD图层显示控制对话框");
    hidden_ = new QListWidget(this);
    hidden_->setObjectName(QString::number(IDC_HIDDEN));
    hidden_->setSortingEnabled(true);
    shown_ = new QListWidget(this);
    shown_->setObjectName(QString::number(IDC_SHOWN));
    shown_->setSortingEnabled(true);
    auto* add = new QPushButton("添加", this);
    add->setObjectName(QString::number(IDC_ADD));
    auto* remove = new QPushButton("删除", this);
    remove->setObjectName(QString::number(IDC_REMOVE));
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    // A selection moves the item at once; after the list's own handling.
    connect(hidden_, &QListWidget::itemSelectionChanged, this, [this] { OnAdd(); }, Qt::QueuedConnection);
    connect(shown_, &QListWidget::itemSelectionChanged, this, [this] { OnRemove(); }, Qt::QueuedConnection);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(new QLabel("＝〉", this));
    middle->addWidget(add);
    middle->addWidget(new QLabel("〈＝", this));
    middle->addWidget(remove);
    middle->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(hidden_, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addWidget(shown_, 0, 2);
    grid->addWidget(new QLabel("总图层列表", this), 1, 0);
    grid->addWidget(new QLabel("显示图层列表", this), 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(makeOkCancel(*this, [this] { OnOK(); }));
}

void CCADShowControlDlg::paintEvent(QPaintEvent* event)
{
    // After the first fill, fillLists returns at once, so repaints cost nothing extra.
    fillLists();
    QDialog::paintEvent(event);
}

void CCADShowControlDlg::addItem(QListWidget* list, int index)
{
    // An index outside names still gets an item, with empty text, so it keeps its place in the
    // result.
    const std::string name = index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string();
    auto* item = new QListWidgetItem(QString::fromStdString(name));
    item->setData(Qt::UserRole, index);
    list->addItem(item);
}

void CCADShowControlDlg::fillLists()
{
    if (!fillPending)
        return;
    fillPending = false;
    // Every index below layerCount that is not in shown goes to the left list. Shown entries go to
    // the right list as given, even ones at or above layerCount, and sorting then orders both
    // lists by name.
    for (int i = 0; i < layerCount; ++i)
        if (std::find(shown.begin(), shown.end(), i) == shown.end())
            addItem(hidden_, i);
    for (int i : shown)
        addItem(shown_, i);
}

void CCADShowControlDlg::moveSelected(QListWidget* from, QListWidget* to)
{
    // Stops a move from starting inside another one; the queued selection signals raised by the
    // take and the clear arrive later and find no selection.
    if (moving_)
        return;
    const QList<QListWidgetItem*> selected = from->selectedItems();
    if (selected.isEmpty())
        return;
    moving_ = true;
    QListWidgetItem* item = selected.front();
    const int index = item->data(Qt::UserRole).toInt();
    addItem(to, index);
    // takeItem hands the item back to the caller, so it is deleted here; addItem above already
    // made a fresh item for the other list.
    delete from->takeItem(from->row(item));
    from->clearSelection();
    moving_ = false;
}

void CCADShowControlDlg::OnAdd()
{
    moveSelected(hidden_, shown_);
}

void CCADShowControlDlg::OnRemove()
{
    moveSelected(shown_, hidden_);
}

void CCADShowControlDlg::OnOK()
{
    fillLists(); // OK before the first paint must not lose the shown layers
    shownResult.clear();
    for (int row = 0; row < shown_->count(); ++row)
        shownResult.push_back(shown_->item(row)->data(Qt::UserRole).toInt());
    accept();
}
