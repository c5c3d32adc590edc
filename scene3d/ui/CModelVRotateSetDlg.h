#pragma once

#include "scene3d/ui/NumberFieldsDlg.h"

// The vertical rotate dialog (307): the upward angle (negated on OK) and the
// downward angle, each held in [-365, 365].
class CModelVRotateSetDlg : public NumberFieldsDlg
{
public:
    enum { IDD = 307, IDC_UP = 1005, IDC_DOWN = 1006 };
    explicit CModelVRotateSetDlg(QWidget* parent = nullptr);
    float up() const { return value(0); }
    float down() const { return value(1); }

protected:
    void acceptValues(std::vector<float>& values) override;
};
