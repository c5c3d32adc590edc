#pragma once

#include <functional>

class QDialog;

// Runs a modal dialog and returns its result. Every modal dialog of the shell
// goes through here, so tests answer dialogs without a user.
using DialogRunnerFunction = std::function<int(QDialog& dialog)>;

int runDialog(QDialog& dialog);
// Replaces the runner; an empty function restores QDialog::exec. Returns the
// previous one.
DialogRunnerFunction setDialogRunner(DialogRunnerFunction runner);
