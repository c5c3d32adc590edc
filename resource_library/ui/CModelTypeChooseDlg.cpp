/*
 * Shows the library's folder tree, filled once on the first paint, and records the folder of each
 * new selection so the caller can read its id and name after OK.
 */
#include "resource_library/ui/CModelTypeChooseDlg.h"

#include "resource_library/RelationTreeNode.h"
#include "resource_library/ui/FolderTreeFill.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CModelTypeChooseDlg::CModelTypeChooseDlg(ResourceMag& library, QWidget* parent) : QDialog(parent), library_(library)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("类别选择"));
    auto* layout = new QVBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QString::number(IDC_TREE));
    tree_->setHeaderHidden(true);
    layout->addWidget(tree_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName("IDOK");
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName("IDCANCEL");
    layout->addWidget(buttons);
    // OK accepts without checking that a choice was made, so chosenFolderId can still be -1.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { onSelection(); });
    resize(260, 360);
}

void CModelTypeChooseDlg::fillOnce()
{
    // unfilled_ keeps a later paint from filling the tree a second time.
    if (!unfilled_)
        return;
    fillFolderTree(tree_, library_);
    unfilled_ = false;
}

void CModelTypeChooseDlg::paintEvent(QPaintEvent* event)
{
    fillOnce();
    QDialog::paintEvent(event);
}

void CModelTypeChooseDlg::onSelection()
{
    QTreeWidgetItem* item = tree_->currentItem();
    const RelationTreeNode* node = nodeOf(item);
    // A tree item without a node keeps the previous choice.
    if (!node)
        return;
    // Any top-level item counts as the root: it gives kRootId and "sys root" whatever its node
    // holds.
    if (!item->parent()) {
        chosenFolderId_ = kRootId;
        chosenFolderName_ = QStringLiteral("sys root");
        return;
    }
    chosenFolderId_ = node->node().id;
    chosenFolderName_ = QString::fromStdString(node->node().name);
}
