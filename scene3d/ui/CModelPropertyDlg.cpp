/*
 * Builds the model property dialog: one scale edit on the base class's grid, then three check
 * boxes below it, and OK and Cancel last through finish.
 */
#include "scene3d/ui/CModelPropertyDlg.h"

#include <QCheckBox>
#include <QLayout>

CModelPropertyDlg::CModelPropertyDlg(QWidget* parent) : NumberFieldsDlg(parent, "CModelPropertyDlg", "Dialog")
{
    addField(IDC_SCALE, "Scale:", 1.0f);
    auto make = [this](int id, const char* text) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        // A check's control id is its object name, the same way the edits carry theirs.
        box->setObjectName(QString::number(id));
        layout()->addWidget(box);
        return box;
    };
    shadow_ = make(IDC_SHADOW, "Show Shadow");
    delete_ = make(IDC_DELETE, "delete");
    static_ = make(IDC_STATIC, "set static");
    finish();
}

bool CModelPropertyDlg::showShadow() const
{
    return shadow_->isChecked();
}

bool CModelPropertyDlg::deleteModel() const
{
    return delete_->isChecked();
}

bool CModelPropertyDlg::setStatic() const
{
    return static_->isChecked();
}

// Returns the box for a control id, or null for any other id.
QCheckBox* CModelPropertyDlg::check(int id) const
{
    switch (id) {
    case IDC_SHADOW: return shadow_;
    case IDC_DELETE: return delete_;
    case IDC_STATIC: return static_;
    default: return nullptr;
    }
}
