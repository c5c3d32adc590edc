/*
 * Collects what an add needs: a source path, a preview picture, a category from
 * CModelTypeChooseDlg, and a name. File picking goes through chooser_, which defaults to a
 * QFileDialog. modelMode_ picks the mesh filter and the browse label, and in picture mode makes
 * the chosen file its own preview. accept() splits the path, demands a folder, and in model mode a
 * scan holding a mesh and a material. It also insists on a category before closing, and request()
 * packs the fields into an AddRequest.
 */
#include "resource_library/ui/CAddModelDialog.h"

#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "resource_library/ui/CModelTypeChooseDlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool chooseWithDialog(const QString& filter, QString& path)
{
    // An empty path means the user cancelled.
    path = QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter);
    return !path.isEmpty();
}

QPushButton* button(QWidget* owner, const QString& text, int id)
{
    auto* b = new QPushButton(text, owner);
    // Each widget's object name is its id as text, so it can be found by id.
    b->setObjectName(QString::number(id));
    return b;
}

QLineEdit* edit(QWidget* owner, int id)
{
    auto* e = new QLineEdit(owner);
    e->setObjectName(QString::number(id));
    return e;
}

}  // namespace

CAddModelDialog::CAddModelDialog(ResourceMag& library, QWidget* parent)
    : QDialog(parent), library_(library), chooser_(chooseWithDialog)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("添加资源对话框"));
    auto* grid = new QGridLayout;
    path_ = edit(this, IDC_PATH);
    browse_ = button(this, QStringLiteral("模型路径"), IDC_BROWSE);
    preview_ = edit(this, IDC_PREVIEW);
    auto* previewButton = button(this, QStringLiteral("预览图片"), IDC_PREVIEW_BUTTON);
    category_ = edit(this, IDC_CATEGORY);
    // Read-only: the category only changes through the chooser.
    category_->setReadOnly(true);
    auto* categoryButton = button(this, QStringLiteral("选择类别"), IDC_CATEGORY_BUTTON);
    name_ = edit(this, IDC_NAME);
    grid->addWidget(path_, 0, 0);
    grid->addWidget(browse_, 0, 1);
    grid->addWidget(preview_, 1, 0);
    grid->addWidget(previewButton, 1, 1);
    grid->addWidget(category_, 2, 0);
    grid->addWidget(categoryButton, 2, 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("名称："), this));
    nameRow->addWidget(name_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(nameRow);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName("IDOK");
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName("IDCANCEL");
    layout->addWidget(buttons);
    connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(previewButton, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(categoryButton, &QPushButton::clicked, this, [this] { OnChooseCategory(); });
    // Bound to the overriding accept(), so OK runs the checks below.
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddModelDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(420, 180);
}

void CAddModelDialog::firstPaint()
{
    // Runs once; the browse label follows modelMode_ as it stands at the first paint.
    if (painted_)
        return;
    painted_ = true;
    browse_->setText(modelMode_ ? QStringLiteral("模型选择") : QStringLiteral("墙纸选择"));
}

void CAddModelDialog::paintEvent(QPaintEvent* event)
{
    firstPaint();
    QDialog::paintEvent(event);
}

void CAddModelDialog::OnBrowse()
{
    QString path;
    // Picture mode passes no filter.
    if (!chooser_(modelMode_ ? QStringLiteral("模型文件 (*.mesh)") : QString(), path))
        return;
    path_->setText(path);
    if (!modelMode_)
        preview_->setText(path);
    takePath();
}

void CAddModelDialog::OnPreview()
{
    QString path;
    if (chooser_(QString(), path))
        preview_->setText(path);
}

void CAddModelDialog::OnChooseCategory()
{
    CModelTypeChooseDlg chooser(library_, this);
    if (runDialog(chooser) != QDialog::Accepted)
        return;
    categoryId_ = chooser.chosenFolderId();
    category_->setText(chooser.chosenFolderName());
}

// The file name and its folder from the path text (typed or browsed).
void CAddModelDialog::takePath()
{
    // Split at the last '/': "/home/u/chair.mesh" gives "chair.mesh" in "/home/u"; "/chair.mesh"
    // gives folder "/"; a bare "chair.mesh" gives folder "", which accept() refuses.
    const std::string path = path_->text().trimmed().toStdString();
    const std::size_t slash = path.rfind('/');
    chosenFile_ = slash == std::string::npos ? path : path.substr(slash + 1);
    modelFolder_ = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (slash == 0)
        modelFolder_ = "/";
}

bool CAddModelDialog::settleCategory()
{
    // Prompts once; cancelling leaves -1 and the dialog stays open.
    if (categoryId_ == -1)
        OnChooseCategory();
    return categoryId_ != -1;
}

void CAddModelDialog::accept()
{
    takePath();
    // Without a folder the dialog stays open with no message.
    if (modelFolder_.empty())
        return;
    if (modelMode_) {
        // The scan is kept for request().
        scan_ = scanModelFolder(modelFolder_);
        if (!scan_.found()) {
            win::messageBox(kMissingResources);
            return;
        }
        if (settleCategory())
            QDialog::accept();
        return;
    }
    // Picture mode needs a file name but no scan.
    if (!chosenFile_.empty() && settleCategory())
        QDialog::accept();
}

AddRequest CAddModelDialog::request() const
{
    AddRequest r;
    r.chosenFile = chosenFile_;
    r.modelFolder = modelFolder_;
    r.scan = scan_;
    // Texts are trimmed here; the caption below keeps its spaces.
    r.previewPath = preview_->text().trimmed().toStdString();
    // A typed picture path is its own preview, as a browsed one is.
    if (!modelMode_ && r.previewPath.empty())
        r.previewPath = path_->text().trimmed().toStdString();
    r.caption = name_->text().toStdString();
    r.categoryId = categoryId_;
    r.reflectValue = reflectValue_;
    return r;
}
