/*
 * Edits the house name, scene name and preview picture path for saving a scene. The public fields
 * hold the data: updateEdits copies them into the boxes, readEdits copies the boxes back, and OK
 * reads the boxes before accepting. The "..." button picks a picture through the installed
 * chooser, or through a platform open dialog when none is installed.
 */
#include "scene3d/ui/SaveSceneFileDlg.h"

#include "platform/win_gui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

SaveSceneFileDlg::PictureChooser& chooserFunction()
{
    // A function-local static, so one chooser serves the whole process and every dialog; it stays
    // empty until setPictureChooser installs one.
    static SaveSceneFileDlg::PictureChooser chooser;
    return chooser;
}

bool chooseWithPlatform(std::string& path)
{
    // Opens with no parent, caption, folder or filter, and an empty result means cancelled.
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QString(), QString(), QString());
    if (chosen.isEmpty())
        return false;
    path = chosen.toStdString();
    return true;
}

} // namespace

void SaveSceneFileDlg::setPictureChooser(PictureChooser chooser)
{
    chooserFunction() = std::move(chooser);
}

SaveSceneFileDlg::SaveSceneFileDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("SaveSceneFileDlg");
    setWindowTitle("场景保存设置");
    house_ = new QLineEdit(this);
    house_->setObjectName("1005");
    scene_ = new QLineEdit(this);
    scene_->setObjectName("1006");
    picture_ = new QLineEdit(this);
    picture_->setObjectName("1007");
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("1067");
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("房型名称:", this), 0, 0);
    grid->addWidget(house_, 0, 1);
    grid->addWidget(new QLabel("场景名称:", this), 1, 0);
    grid->addWidget(scene_, 1, 1);
    grid->addWidget(new QLabel("预览图片:", this), 2, 0);
    grid->addWidget(picture_, 2, 1);
    grid->addWidget(browse, 2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(makeOkCancel(*this, [this] {
        readEdits();
        accept();
    }));
    updateEdits();
}

int SaveSceneFileDlg::exec()
{
    updateEdits();
    return QDialog::exec();
}

void SaveSceneFileDlg::updateEdits()
{
    house_->setText(QString::fromStdString(houseName));
    scene_->setText(QString::fromStdString(sceneName));
    picture_->setText(QString::fromStdString(picturePath));
}

void SaveSceneFileDlg::readEdits()
{
    houseName = house_->text().toStdString();
    sceneName = scene_->text().toStdString();
    picturePath = picture_->text().toStdString();
}

void SaveSceneFileDlg::OnBrowse()
{
    // The boxes are read first, so names typed before browsing are not overwritten by updateEdits
    // below.
    readEdits();
    // The working folder is saved here and restored after the choice, in case the file dialog
    // changed it.
    const QString workingFolder = QDir::currentPath();
    std::string path;
    const PictureChooser& chooser = chooserFunction();
    if (!(chooser ? chooser(path) : chooseWithPlatform(path)))
        path.clear();
    picturePath = path;
    QDir::setCurrent(workingFolder);
    updateEdits();
}
