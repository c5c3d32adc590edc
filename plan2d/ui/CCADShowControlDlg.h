#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;

// The layer dialog (dialog 328): the underlay's layers in two sorted lists,
// hidden on the left and shown on the right; selecting a layer moves it to
// the other list at once. OK returns the indexes of the shown layers in the
// order of their names.
class CCADShowControlDlg : public QDialog
{
public:
    enum { IDD = 328, IDC_ADD = 1000, IDC_REMOVE = 1001, IDC_HIDDEN = 1002, IDC_SHOWN = 1003 };

    explicit CCADShowControlDlg(QWidget* parent = nullptr);

    bool fillPending = false;
    int layerCount = 0;
    std::vector<int> shownResult; // the result list (result() is the exit code)
    std::vector<std::string> names;
    std::vector<int> shown;

    QListWidget* hiddenList() const { return hidden_; }
    QListWidget* shownList() const { return shown_; }

    // Fills both lists once, when fill is pending (the first paint does it).
    void fillLists();
    void OnAdd();
    void OnRemove();
    void OnOK();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addItem(QListWidget* list, int index);
    void moveSelected(QListWidget* from, QListWidget* to);

    QListWidget* hidden_;
    QListWidget* shown_;
    bool moving_ = false;
};
