#pragma once

class QLineEdit;

// Numbers typed into the plan dialogs' edits, read in the C locale as the
// dialogs show them. False (and the edit focused, with a message) when the
// text is no number: the dialog then stays open.
namespace PlanDialogNumbers {
bool readFloat(QLineEdit& edit, float& value);
bool readInt(QLineEdit& edit, int& value);
void showFloat(QLineEdit& edit, float value);
} // namespace PlanDialogNumbers
