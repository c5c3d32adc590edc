#pragma once
#include "resource_library/ProgressShowModel.h"

#include <QDialog>

class QLabel;

// The one progress window of long resource operations. A caller shows it,
// then reports through IProgressRateBase; hide() takes it off the screen.
class CProgressShowDlg : public QDialog, public ProgressShowModel {
    Q_OBJECT
public:
    enum { IDD = 331, IDC_FIRST_LINE = 1019, IDC_SECOND_LINE = 1103 };

    explicit CProgressShowDlg(QWidget* parent = nullptr);

    // Takes the window off the screen (the progress sink's hide).
    void hide() override { ProgressShowModel::hide(); }

protected:
    void changed() override;

private:
    QLabel* firstLine_;
    QLabel* secondLine_;
};

// The process-wide progress window, made on first call (a QApplication must exist).
CProgressShowDlg* getProgressShowDlg();
