#pragma once

#include "scene3d/ui/NumberFieldsDlg.h"

// The light dialog (278): nine numbers, edits 1005 to 1013: the ambient
// colour, then the camera light's specular and diffuse colours.
class CSetLightDlg : public NumberFieldsDlg
{
public:
    enum { IDD = 278, IDC_FIRST = 1005 };
    explicit CSetLightDlg(QWidget* parent = nullptr);
};
