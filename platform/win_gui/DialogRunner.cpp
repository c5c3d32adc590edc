#include "platform/win_gui/DialogRunner.h"

#include <QDialog>

namespace {

// One replaceable runner for every modal dialog lives in this function-local static. runDialog
// uses it when it is set, and QDialog::exec otherwise.
DialogRunnerFunction& current()
{
    static DialogRunnerFunction f;
    return f;
}

} // namespace

int runDialog(QDialog& dialog)
{
    if (current())
        return current()(dialog);
    return dialog.exec();
}

DialogRunnerFunction setDialogRunner(DialogRunnerFunction runner)
{
    DialogRunnerFunction previous = std::move(current());
    current() = std::move(runner);
    return previous;
}
