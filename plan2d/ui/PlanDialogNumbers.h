#pragma once

class QLineEdit;

#include <cfloat>

// Numbers typed into the plan dialogs' edits, read in the C locale as the
// dialogs show them. False (and the edit focused, with a message) when the
// text is no number: the dialog then stays open. A float that is not finite
// or lies outside lo..hi is refused in the same way.
namespace PlanDialogNumbers {
bool readFloat(QLineEdit& edit, float& value, double lo = -FLT_MAX, double hi = FLT_MAX);
bool readInt(QLineEdit& edit, int& value);
void showFloat(QLineEdit& edit, float value);
} // namespace PlanDialogNumbers
