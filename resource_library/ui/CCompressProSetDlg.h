#pragma once
#include <QDialog>

#include <functional>

class QLineEdit;

// Asks for the path of the package an export writes.
class CCompressProSetDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 330, IDC_BROWSE = 1000, IDC_PATH = 1005 };
    // Asks the user for a file to save to; "" when cancelled. Replaceable so
    // tests need no file dialog.
    using PathChooser = std::function<QString(QWidget* parent)>;

    explicit CCompressProSetDlg(QWidget* parent = nullptr);

    QString path() const;
    void setPath(const QString& path);
    void setPathChooser(PathChooser chooser) { chooser_ = std::move(chooser); }

public slots:
    void OnBnClickedBrowse();
    void accept() override;

private:
    QLineEdit* edit_;
    PathChooser chooser_;
};
