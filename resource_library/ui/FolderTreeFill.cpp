/*
 * Rebuilds a QTreeWidget from the library's folder tree and leaves it fully expanded. Each item
 * stores its folder node's pointer as user-role data, so nodeOf can map an item back to its node.
 */
#include "resource_library/ui/FolderTreeFill.h"

#include "resource_library/RelationTreeNode.h"
#include "resource_library/ResourceMag.h"

#include <QTreeWidget>
#include <QVariant>

#include <vector>

namespace {

QTreeWidgetItem* makeItem(const QString& label, RelationTreeNode* node)
{
    auto* item = new QTreeWidgetItem(QStringList{label});
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(node)));
    return item;
}

}  // namespace

RelationTreeNode* nodeOf(const QTreeWidgetItem* item)
{
    return item ? static_cast<RelationTreeNode*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

void fillFolderTree(QTreeWidget* tree, ResourceMag& library)
{
    tree->clear();
    QTreeWidgetItem* rootItem = makeItem(QStringLiteral("+总类别"), library.root());
    tree->addTopLevelItem(rootItem);
    // Depth first through a stack, sub-folders in stored order.
    std::vector<QTreeWidgetItem*> stack{rootItem};
    while (!stack.empty()) {
        QTreeWidgetItem* parent = stack.back();
        stack.pop_back();
        // Each item is popped once and its sub-folders are attached in stored order. A folder's
        // sub-folders are fetched twice: once for its '+' label and again when it is popped.
        for (RelationTreeNode* folder : library.getSubFolders(nodeOf(parent))) {
            const bool hasSub = !library.getSubFolders(folder).empty();
            const QString name = QString::fromStdString(folder->node().name);
            QTreeWidgetItem* item = makeItem(hasSub ? QStringLiteral("+") + name : name, folder);
            parent->addChild(item);
            stack.push_back(item);
        }
    }
    tree->expandAll();
}
