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

RelationTreeNode* nodeOfItem(const QListWidgetItem* item)
{
    return item ? static_cast<RelationTreeNode*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

QListWidgetItem* makeItem(const QString& label, RelationTreeNode* node)
{
    auto* item = new QListWidgetItem(label);
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(node)));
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

void CChooseResourceDialog::firstPaint()
{
    if (painted_)
        return;
    if (showLibrary)
        fillFolderTree(tree_, library_);
    painted_ = true;
}

void CChooseResourceDialog::paintEvent(QPaintEvent* event)
{
    firstPaint();
    QDialog::paintEvent(event);
}

void CChooseResourceDialog::onFolderSelected()
{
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
    chosen_->insertItem(0, makeItem(item->text(), nodeOfItem(item)));
}

void CChooseResourceDialog::onChosenClicked()
{
    delete chosen_->takeItem(chosen_->currentRow());
}

void CChooseResourceDialog::accept()
{
    chosenNames_.clear();
    std::set<std::string> seen;
    for (int i = 0; i < chosen_->count(); ++i) {
        const RelationTreeNode* node = nodeOfItem(chosen_->item(i));
        if (node && seen.insert(node->node().name).second)
            chosenNames_.push_back(node->node().name);
    }
    if (chosenNames_.empty())
        reject();
    else
        QDialog::accept();
}
