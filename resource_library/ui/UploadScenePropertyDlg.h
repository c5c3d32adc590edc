#pragma once
#include "resource_library/ui/PropertyForm.h"

// The property form of a sample scene.
class UploadScenePropertyDlg : public PropertyForm {
public:
    enum { IDD = 341 };
    explicit UploadScenePropertyDlg(QWidget* parent = nullptr);
};
