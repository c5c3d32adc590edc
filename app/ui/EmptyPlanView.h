#pragma once

#include "app/ui/BaseView.h"

// The plan view's place until the plan editor fills it: a white drawing area
// whose picture can be saved like any view's.
class EmptyPlanView : public BaseView
{
public:
    explicit EmptyPlanView(QWidget* parent);

    bool saveViewImage(std::string& path) override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
