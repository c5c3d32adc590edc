#pragma once

#include "scene3d/ui/NumberFieldsDlg.h"

// The two-angle rotate dialog (304): horizontal and vertical degrees.
class CModelRotateSetDlg : public NumberFieldsDlg
{
public:
    enum { IDD = 304, IDC_HORIZONTAL = 1005, IDC_VERTICAL = 1006 };
    explicit CModelRotateSetDlg(QWidget* parent = nullptr);
    float horizontal() const { return value(0); }
    float vertical() const { return value(1); }
};
