#pragma once

#include "house3d/TextureAdjustValues.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

// "房屋贴图调整": how a texture lies on one house part, in metres and
// degrees. The opener presets the values and applies them after OK.
// Controls carry their ids as object names (1005-1010).
class CModifyTextureDlg : public QDialog
{
public:
    explicit CModifyTextureDlg(QWidget* parent = nullptr);

    HOUSE3D::TextureAdjustValues values;

    int exec() override;
    // OK: every box read; a box without a number or a length out of range
    // is refused with a message and the dialog stays open.
    bool OnOK();
    // The boxes show the values (called by exec).
    void updateEdits();
    QLineEdit* edit(int id) const;
    QCheckBox* keepProportionBox() const { return keep_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HOUSE3D::TextureAdjustValues::Texts texts() const;
    void horizontalEdited();
    void verticalEdited();

    QLineEdit* edits_[5];
    QCheckBox* keep_;
};
