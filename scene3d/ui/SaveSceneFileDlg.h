#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;

// "场景保存设置": the house's name, the scene's name and a preview picture
// for saving the scene into the library. Boxes carry their ids as object
// names (1005, 1006, 1007; the "..." button 1067).
class SaveSceneFileDlg : public QDialog
{
public:
    // Chooses a picture file; false when cancelled. Tests install their own.
    using PictureChooser = std::function<bool(std::string& path)>;
    static void setPictureChooser(PictureChooser chooser);

    explicit SaveSceneFileDlg(QWidget* parent = nullptr);

    std::string houseName = "我的房型";
    std::string sceneName = "我的场景";
    std::string picturePath;

    int exec() override;
    void OnBrowse();
    // The boxes show the fields (the constructor and exec call it).
    void updateEdits();
    // The fields take the boxes (OK calls it).
    void readEdits();

private:

    QLineEdit* house_;
    QLineEdit* scene_;
    QLineEdit* picture_;
};
