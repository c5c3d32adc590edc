#pragma once

#include <QDialog>

class QLineEdit;

// The length dialog (dialog 257): one length in metres for the plan's size
// and thickness commands. OK takes a negative value too, after a warning;
// it does not end the dialog while the text is no number or its size lies
// beyond PlanLimits::kMaxLength (160 m).
class CLengthPropertyDlg : public QDialog
{
public:
    enum { IDD = 257, IDC_VALUE = 1005 };
    static constexpr const char* kNegativeText = "输入值小于0";

    explicit CLengthPropertyDlg(QWidget* parent = nullptr);

    // The start value shown (set before the run) and the value read on OK.
    void setValue(float metres);
    float value() const { return value_; }
    QLineEdit* edit() const { return edit_; }

    void OnOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edit_;
    float value_ = 0.f;
};
