#pragma once

#include "scene3d/ui/NumberFieldsDlg.h"

// The model height dialog (309): the bottom height in metres.
class CModelHeightSetDlg : public NumberFieldsDlg
{
public:
    enum { IDD = 309, IDC_HEIGHT = 1005 };
    explicit CModelHeightSetDlg(QWidget* parent = nullptr);
    float height() const { return value(0); }
};
