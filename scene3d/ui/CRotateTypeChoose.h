#pragma once

#include <QDialog>

class QCheckBox;

// The rotate mode dialog (305): horizontal or vertical mouse rotation; a
// click on one check clears the other, so at most one is set.
class CRotateTypeChoose : public QDialog
{
public:
    enum { IDD = 305, IDC_HORIZONTAL = 1013, IDC_VERTICAL = 1014 };
    explicit CRotateTypeChoose(QWidget* parent = nullptr);

    bool horizontal() const { return horizontal_; }
    bool vertical() const { return vertical_; }
    QCheckBox* check(int id) const;

private:
    void refresh();

    QCheckBox* horizontalBox_;
    QCheckBox* verticalBox_;
    bool horizontal_ = false;
    bool vertical_ = false;
};
