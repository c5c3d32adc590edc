#pragma once
#include <QDialog>

#include <string>

class QTreeWidget;
class ResourceMag;

// Picks one category folder of the library. The caller reads
// chosenFolderId (-1 until a folder is selected; the root gives -99999 and
// "sys root") and chosenFolderName after OK.
class CModelTypeChooseDlg : public QDialog {
public:
    enum { IDD = 303, IDC_TREE = 1063 };
    static constexpr int kRootId = -99999;

    CModelTypeChooseDlg(ResourceMag& library, QWidget* parent = nullptr);

    int chosenFolderId() const { return chosenFolderId_; }
    const QString& chosenFolderName() const { return chosenFolderName_; }
    QTreeWidget* tree() const { return tree_; }
    // The tree is filled once, on the first paint.
    void fillOnce();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onSelection();

    ResourceMag& library_;
    QTreeWidget* tree_;
    int chosenFolderId_ = -1;
    QString chosenFolderName_;
    bool unfilled_ = true;
};
