/*
 * A dialog with five text boxes (texture horizontal and vertical length, rotation, horizontal and
 * vertical shift) and a keep-proportion check box; the public `values` object does all parsing,
 * coupling and checking. exec fills the boxes from `values` before showing. Focus marks which
 * length box is active, and typing in one length box asks `values` for new text for the other. OK
 * passes every box's text to `values.accept`: if it refuses, the reason is shown and the dialog
 * stays open.
 */
#include "house3d/ui/CModifyTextureDlg.h"

#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogButtons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using HOUSE3D::TextureAdjustValues;

namespace {

// Box ids in the order of the edits array.
constexpr int kIds[5] = {1005, 1006, 1007, 1008, 1010};

} // namespace

CModifyTextureDlg::CModifyTextureDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("CModifyTextureDlg");
    setWindowTitle("房屋贴图调整");
    for (int i = 0; i < 5; ++i) {
        edits_[i] = new QLineEdit(this);
        // The numeric object name is what edit(id) matches against, so each box can be found by
        // its id.
        edits_[i]->setObjectName(QString::number(kIds[i]));
    }
    keep_ = new QCheckBox("按比例调整", this);
    keep_->setObjectName("1009");
    // Only the two length boxes are watched, so a focus change records which length the user is
    // editing.
    edits_[0]->installEventFilter(this);
    edits_[1]->installEventFilter(this);
    connect(edits_[0], &QLineEdit::textChanged, this, [this] { horizontalEdited(); });
    connect(edits_[1], &QLineEdit::textChanged, this, [this] { verticalEdited(); });
    // Ticking or unticking the check box rereads every box into `values`.
    connect(keep_, &QCheckBox::clicked, this, [this] { values.readAll(texts()); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("水平长度", this), 0, 0);
    grid->addWidget(edits_[0], 0, 1);
    grid->addWidget(new QLabel("米", this), 0, 2);
    grid->addWidget(new QLabel("垂直长度", this), 1, 0);
    grid->addWidget(edits_[1], 1, 1);
    grid->addWidget(new QLabel("米", this), 1, 2);
    grid->addWidget(keep_, 2, 1);
    grid->addWidget(new QLabel("角度旋转", this), 3, 0);
    grid->addWidget(edits_[2], 3, 1);
    grid->addWidget(new QLabel("度", this), 3, 2);
    grid->addWidget(new QLabel("水平移动", this), 4, 0);
    grid->addWidget(edits_[3], 4, 1);
    grid->addWidget(new QLabel("米", this), 4, 2);
    grid->addWidget(new QLabel("垂直移动", this), 5, 0);
    grid->addWidget(edits_[4], 5, 1);
    grid->addWidget(new QLabel("米", this), 5, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(makeOkCancel(*this, [this] {
        if (OnOK())
            accept();
    }));
}

QLineEdit* CModifyTextureDlg::edit(int id) const
{
    // Linear search over the five boxes by object name; returns null when no box carries that id.
    for (QLineEdit* e : edits_)
        if (e->objectName() == QString::number(id))
            return e;
    return nullptr;
}

TextureAdjustValues::Texts CModifyTextureDlg::texts() const
{
    // The order follows the Texts fields: the two lengths, rotation, the proportion flag, then the
    // two shifts.
    return {edits_[0]->text().toStdString(), edits_[1]->text().toStdString(), edits_[2]->text().toStdString(),
            keep_->isChecked(),              edits_[3]->text().toStdString(), edits_[4]->text().toStdString()};
}

void CModifyTextureDlg::updateEdits()
{
    const TextureAdjustValues::Box active = values.active;
    values.active = TextureAdjustValues::None; // filling the boxes couples nothing
    const float shown[5] = {values.horizontal, values.vertical, values.rotation, values.shiftU, values.shiftV};
    for (int i = 0; i < 5; ++i)
        edits_[i]->setText(QString::fromStdString(TextureAdjustValues::format(shown[i])));
    keep_->setChecked(values.keepProportion);
    // The active box is restored, so later typing still couples from the length box that had focus
    // before the refill.
    values.active = active;
}

int CModifyTextureDlg::exec()
{
    updateEdits();
    return QDialog::exec();
}

bool CModifyTextureDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == edits_[0])
            values.active = TextureAdjustValues::Horizontal;
        else if (watched == edits_[1])
            values.active = TextureAdjustValues::Vertical;
    }
    // The event is passed on unchanged; the filter only notes which length box gains focus.
    return QDialog::eventFilter(watched, event);
}

void CModifyTextureDlg::horizontalEdited()
{
    // Writing the returned text into the vertical box emits its textChanged if the text differs,
    // so verticalEdited then runs as well.
    if (auto text = values.horizontalChanged(texts()))
        edits_[1]->setText(QString::fromStdString(*text));
}

void CModifyTextureDlg::verticalEdited()
{
    if (auto text = values.verticalChanged(texts()))
        edits_[0]->setText(QString::fromStdString(*text));
}

bool CModifyTextureDlg::OnOK()
{
    std::string why;
    // When this returns false, accept() is not called and the dialog stays open for correction.
    if (!values.accept(texts(), &why)) {
        win::messageBox(why, "", win::MB_OK);
        return false;
    }
    return true;
}
