#pragma once
#include "resource_library/ui/PropertyForm.h"

// The property form of a house plan.
class UploadHousePropertyDlg : public PropertyForm {
public:
    enum { IDD = 340 };
    explicit UploadHousePropertyDlg(QWidget* parent = nullptr);
};
