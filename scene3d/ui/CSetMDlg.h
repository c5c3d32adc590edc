#pragma once

#include <QDialog>

class QLineEdit;

// "地面反射度设置": the floor reflectivity, clamped to [0, 1] on OK. The box
// carries its id (1005) as object name.
class CSetMDlg : public QDialog
{
public:
    explicit CSetMDlg(QWidget* parent = nullptr);

    float value = 0.5f;

    // Sets the value and shows it.
    void setValue(float v);
    int exec() override;
    // OK: a number is clamped into [0, 1] and the dialog closes; other text keeps it open.
    bool OnOK();
    static float clampReflectivity(float value);

private:
    QLineEdit* edit_;
};
