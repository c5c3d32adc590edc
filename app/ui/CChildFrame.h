#pragma once

#include <QWidget>

// A child frame of the main frame: a plain child window (no caption, no
// border) that holds one view filling it.
class CChildFrame : public QWidget
{
public:
    CChildFrame(QWidget* view, QWidget* parent);

    QWidget* view() const { return view_; }

private:
    QWidget* view_;
};
