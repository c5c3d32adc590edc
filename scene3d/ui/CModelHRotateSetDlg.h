#pragma once

#include "scene3d/ui/NumberFieldsDlg.h"

// The horizontal rotate dialog (306): clockwise degrees; OK holds the angle
// in [-365, 365] and negates it.
class CModelHRotateSetDlg : public NumberFieldsDlg
{
public:
    enum { IDD = 306, IDC_ANGLE = 1005 };
    explicit CModelHRotateSetDlg(QWidget* parent = nullptr);
    float angle() const { return value(0); }

protected:
    void acceptValues(std::vector<float>& values) override;
};
