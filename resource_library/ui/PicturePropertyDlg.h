#pragma once
#include "resource_library/ui/PropertyForm.h"

// The property form of a wallpaper or floor picture.
class PicturePropertyDlg : public PropertyForm {
public:
    enum { IDD = 338 };
    explicit PicturePropertyDlg(QWidget* parent = nullptr);
};
