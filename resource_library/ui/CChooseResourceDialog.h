#pragma once
#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QTreeWidget;
class ResourceMag;

// Picks any number of resources: a folder in the tree shows its own
// resources; a click on one puts it at the top of the chosen list, a click
// in the chosen list takes it out again. OK ends as accepted only with at
// least one name chosen (each once, top to bottom).
class CChooseResourceDialog : public QDialog {
public:
    enum { IDD = 265, IDC_RESOURCES = 1002, IDC_TREE = 1063, IDC_CHOSEN = 1064 };

    CChooseResourceDialog(ResourceMag& library, QWidget* parent = nullptr);

    // Cleared before opening for a chooser without the library tree.
    bool showLibrary = true;
    // Without the library tree: these resources (name, caption; the name is
    // shown when the caption is empty) stand in list 1002 to choose from.
    void offer(const std::vector<std::pair<std::string, std::string>>& resources);
    const std::vector<std::string>& chosenNames() const { return chosenNames_; }

    QTreeWidget* tree() const { return tree_; }
    QListWidget* resources() const { return resources_; }
    QListWidget* chosen() const { return chosen_; }
    bool painted() const { return painted_; }
    // What the first paint does: the tree is filled (when showLibrary).
    void firstPaint();

    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onFolderSelected();
    void onResourceClicked();
    void onChosenClicked();

    ResourceMag& library_;
    QTreeWidget* tree_;
    QListWidget* resources_;
    QListWidget* chosen_;
    bool painted_ = false;
    std::vector<std::string> chosenNames_;
};
