/*
 * Lets the user pick resources through three lists: a folder selected in the tree fills the middle
 * list with that folder's resources, a click there copies the entry to the top of the chosen list,
 * and a click in the chosen list deletes that entry. Each list item carries either a library node
 * pointer or, for entries given through offer, only a name, and nameOfItem reads whichever is
 * there. The tree is filled on the first paint, so showLibrary has to be set before the dialog is
 * shown. accept turns the chosen list into chosenNames.
 */
#include "resource_library/ui/CChooseResourceDialog.h"

#include "resource_library/RelationTreeNode.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ui/FolderTreeFill.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

namespace {

// An offered resource has no library node: its name rides with the item.
constexpr int kNameRole = Qt::UserRole + 1;

// Null for a null item and for offered items, whose node pointer is stored as null.
RelationTreeNode* nodeOfItem(const QListWidgetItem* item)
{
    return item ? static_cast<RelationTreeNode*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

// A node's own name wins; otherwise the name stored under kNameRole is used, and a null item gives
// an empty name.
std::string nameOfItem(const QListWidgetItem* item)
{
    if (const RelationTreeNode* node = nodeOfItem(item))
        return node->node().name;
    return item ? item->data(kNameRole).toString().toStdString() : std::string();
}

// Library entries pass a node and no name; offered entries pass a null node and their name.
QListWidgetItem* makeItem(const QString& label, RelationTreeNode* node, const QString& name = QString())
{
    auto* item = new QListWidgetItem(label);
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(node)));
    item->setData(kNameRole, name);
    return item;
}

QVBoxLayout* column(QWidget* owner, const QString& label, QWidget* control)
{
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(label, owner));
    box->addWidget(control);
    return box;
}

}  // namespace

CChooseResourceDialog::CChooseResourceDialog(ResourceMag& library, QWidget* parent) : QDialog(parent), library_(library)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("模型选择对话框"));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QString::number(IDC_TREE));
    tree_->setHeaderHidden(true);
    resources_ = new QListWidget(this);
    resources_->setObjectName(QString::number(IDC_RESOURCES));
    chosen_ = new QListWidget(this);
    chosen_->setObjectName(QString::number(IDC_CHOSEN));
    auto* row = new QHBoxLayout;
    row->addLayout(column(this, QStringLiteral("双击选择目录："), tree_));
    row->addLayout(column(this, QStringLiteral("双击选择模型："), resources_));
    row->addLayout(column(this, QStringLiteral("确定的模型列表：（双击取消）"), chosen_));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName("IDOK");
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName("IDCANCEL");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChooseResourceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { onFolderSelected(); });
    // One click is enough in both lists.
    connect(resources_, &QListWidget::itemClicked, this, [this] { onResourceClicked(); });
    connect(chosen_, &QListWidget::itemClicked, this, [this] { onChosenClicked(); });
    resize(620, 400);
}

// painted_ is set even when showLibrary is false, so setting showLibrary after the first paint no
// longer fills the tree.
void CChooseResourceDialog::firstPaint()
{
    if (painted_)
        return;
    if (showLibrary)
        fillFolderTree(tree_, library_);
    painted_ = true;
}

// Ignored while showLibrary is set; otherwise the whole list is replaced, e.g. ("a", "") shows a
// and ("a", "Chair") shows Chair, and both choose the name a.
void CChooseResourceDialog::offer(const std::vector<std::pair<std::string, std::string>>& resources)
{
    if (showLibrary)
        return;
    resources_->clear();
    for (const auto& r : resources) {
        const std::string& label = r.second.empty() ? r.first : r.second;
        resources_->addItem(
            makeItem(QString::fromStdString(label), nullptr, QString::fromStdString(r.first)));
    }
}

void CChooseResourceDialog::paintEvent(QPaintEvent* event)
{
    firstPaint();
    QDialog::paintEvent(event);
}

void CChooseResourceDialog::onFolderSelected()
{
    // Cleared first, so a tree item without a node leaves the middle list empty.
    resources_->clear();
    RelationTreeNode* folder = nodeOf(tree_->currentItem());
    if (!folder)
        return;
    for (RelationTreeNode* entry : library_.getFolderResources(folder))
        resources_->addItem(makeItem(QString::fromStdString(library_.resourceCaption(entry->node().name)), entry));
}

void CChooseResourceDialog::onResourceClicked()
{
    QListWidgetItem* item = resources_->currentItem();
    if (!item)
        return;
    // Duplicates are allowed here; accept drops the repeats.
    chosen_->insertItem(0, makeItem(item->text(), nodeOfItem(item), item->data(kNameRole).toString()));
}

void CChooseResourceDialog::onChosenClicked()
{
    // With no current row takeItem returns null, and deleting null does nothing.
    delete chosen_->takeItem(chosen_->currentRow());
}

void CChooseResourceDialog::accept()
{
    chosenNames_.clear();
    std::set<std::string> seen;
    // Top to bottom, with empty names skipped and each name kept once at its first place: rows B,
    // A, B give B, A.
    for (int i = 0; i < chosen_->count(); ++i) {
        const std::string name = nameOfItem(chosen_->item(i));
        if (!name.empty() && seen.insert(name).second)
            chosenNames_.push_back(name);
    }
    // An empty choice closes the dialog as rejected rather than keeping it open.
    if (chosenNames_.empty())
        reject();
    else
        QDialog::accept();
}
