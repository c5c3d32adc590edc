/*
 * Wraps one view in a margin-free vertical layout and reparents it there so it fills the frame; a
 * null view leaves the frame empty.
 */
#include "app/ui/CChildFrame.h"

#include <QVBoxLayout>

CChildFrame::CChildFrame(QWidget* view, QWidget* parent) : QWidget(parent), view_(view)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (view_) {
        view_->setParent(this);
        layout->addWidget(view_);
    }
}
