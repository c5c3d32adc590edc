#pragma once

#include "scene3d/ui/NumberFieldsDlg.h"

class QCheckBox;

// The model property dialog (138): a scale and the "Show Shadow", "delete"
// and "set static" checks.
class CModelPropertyDlg : public NumberFieldsDlg
{
public:
    enum { IDD = 138, IDC_SCALE = 1005, IDC_SHADOW = 1009, IDC_DELETE = 1010, IDC_STATIC = 1011 };
    explicit CModelPropertyDlg(QWidget* parent = nullptr);

    float scale() const { return value(0); }
    bool showShadow() const;
    bool deleteModel() const;
    bool setStatic() const;
    QCheckBox* check(int id) const;

private:
    QCheckBox* shadow_;
    QCheckBox* delete_;
    QCheckBox* static_;
};
