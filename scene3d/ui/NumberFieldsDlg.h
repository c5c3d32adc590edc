#pragma once

#include <QDialog>

#include <vector>

class QGridLayout;
class QLineEdit;

// A dialog of numbered float edits (the control id is the edit's object
// name) with OK and Cancel. OK reads every edit as the plan dialogs do: a
// text that is no number keeps the dialog open. The values are then passed
// through `acceptValues`, which may change them.
class NumberFieldsDlg : public QDialog
{
public:
    NumberFieldsDlg(QWidget* parent, const char* objectName, const char* title);

    float value(int i) const { return values_.at(static_cast<std::size_t>(i)); }
    void setValue(int i, float v);
    QLineEdit* edit(int i) const { return edits_.at(static_cast<std::size_t>(i)); }
    int fieldCount() const { return static_cast<int>(edits_.size()); }

    void OnOK();

protected:
    // Adds an edit with its label on the next row; returns its index.
    int addField(int controlId, const char* label, float initial);
    void addNote(const char* text);
    // Puts the OK and Cancel buttons under the fields (after the last addField).
    void finish();
    virtual void acceptValues(std::vector<float>&) {}

private:
    QGridLayout* grid_;
    std::vector<QLineEdit*> edits_;
    std::vector<float> values_;
};
