#pragma once
#include "resource_library/add/AddRequest.h"

#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;
class QPushButton;
class ResourceMag;

// Gathers what adding a furniture model (mesh in a folder that also holds a
// material script) or a wallpaper picture needs: the file, a preview
// picture, a name and a category. It checks the model folder; the add
// itself is the caller's work (request()).
class CAddModelDialog : public QDialog {
public:
    enum {
        IDD = 267, IDC_BROWSE = 1000, IDC_PREVIEW_BUTTON = 1001, IDC_CATEGORY_BUTTON = 1003, IDC_PATH = 1005,
        IDC_PREVIEW = 1006, IDC_NAME = 1008, IDC_CATEGORY = 1100
    };
    static constexpr const char* kMissingResources = "模型文件夹缺失必要资源！";
    // The open-file dialog: false when cancelled. Replaceable for tests.
    using FileChooser = std::function<bool(const QString& filter, QString& path)>;

    CAddModelDialog(ResourceMag& library, QWidget* parent = nullptr);

    // Model mode (the default) or wallpaper mode; set before showing.
    void setModelMode(bool model) { modelMode_ = model; }
    bool modelMode() const { return modelMode_; }
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

    // The first paint names the browse button after the mode.
    void firstPaint();
    void OnBrowse();
    void OnPreview();
    void OnChooseCategory();
    void accept() override;

    // What the add needs, read after OK.
    AddRequest request() const;
    int categoryId() const { return categoryId_; }
    const std::string& chosenFile() const { return chosenFile_; }
    const std::string& modelFolder() const { return modelFolder_; }
    const ModelFolderScan& scan() const { return scan_; }
    float reflectValue() const { return reflectValue_; }

    QLineEdit* pathEdit() const { return path_; }
    QLineEdit* previewEdit() const { return preview_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* categoryEdit() const { return category_; }
    QPushButton* browseButton() const { return browse_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void takePath();
    // A category is needed: the chooser opens when none is set yet.
    bool settleCategory();

    ResourceMag& library_;
    QLineEdit* path_;
    QLineEdit* preview_;
    QLineEdit* name_;
    QLineEdit* category_;
    QPushButton* browse_;
    FileChooser chooser_;
    ModelFolderScan scan_;
    std::string chosenFile_;
    std::string modelFolder_;
    bool modelMode_ = true;
    bool painted_ = false;
    int categoryId_ = -1;
    float reflectValue_ = 0.5f;
};
