#pragma once

#include <functional>

class QDialog;
class QDialogButtonBox;

// The "确定" and "取消" buttons of a dialog (object names IDOK and IDCANCEL):
// OK runs `onOk`, Cancel rejects the dialog.
QDialogButtonBox* makeOkCancel(QDialog& dialog, std::function<void()> onOk);
