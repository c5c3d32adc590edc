#pragma once

class QTreeWidget;
class QTreeWidgetItem;
class RelationTreeNode;
class ResourceMag;

// Fills a tree control with the library's folder tree: the root item
// "+总类别", then every folder, labelled "+" name when it has sub-folders of
// its own. Each item carries its node (nodeOf reads it back).
void fillFolderTree(QTreeWidget* tree, ResourceMag& library);
RelationTreeNode* nodeOf(const QTreeWidgetItem* item);
