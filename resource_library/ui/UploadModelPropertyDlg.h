#pragma once
#include "resource_library/ui/PropertyForm.h"

// The property form of a furniture model.
class UploadModelPropertyDlg : public PropertyForm {
public:
    enum { IDD = 339 };
    explicit UploadModelPropertyDlg(QWidget* parent = nullptr);
};
