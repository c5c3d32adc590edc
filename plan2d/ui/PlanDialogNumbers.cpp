/*
 * Parses and shows the numbers of the plan dialogs in the C locale, so the decimal mark is a dot
 * whatever the system locale is.
 */
#include "plan2d/ui/PlanDialogNumbers.h"

#include "platform/win/MessageBox.h"

#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace {

bool refuse(QLineEdit& edit)
{
    win::messageBox("请输入一个数字。");
    edit.setFocus();
    edit.selectAll();
    return false;
}

} // namespace

namespace PlanDialogNumbers {

bool readFloat(QLineEdit& edit, float& value, double lo, double hi)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(edit.text().trimmed(), &ok);
    if (!ok || !std::isfinite(v) || v < lo || v > hi)
        return refuse(edit);
    value = static_cast<float>(v);
    return true;
}

bool readInt(QLineEdit& edit, int& value)
{
    bool ok = false;
    // No range is checked here: any value that toInt accepts passes, and the house dialog clamps
    // its colours afterwards.
    const int v = QLocale::c().toInt(edit.text().trimmed(), &ok);
    if (!ok)
        return refuse(edit);
    value = v;
    return true;
}

void showFloat(QLineEdit& edit, float value)
{
    // Six significant digits in 'g' form: 0.23 shows as 0.23, and 1234567 as 1.23457e+06.
    edit.setText(QLocale::c().toString(static_cast<double>(value), 'g', 6));
}

} // namespace PlanDialogNumbers
