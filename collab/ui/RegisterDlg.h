#pragma once

#include "collab/ui/OptionTreeNode.h"

#include <QDialog>

#include <map>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QTextEdit;

// The account registration form (dialog 342 "用户注册信息"). Its combo boxes
// are fed from the upload configuration: the location tree (three cascaded
// levels), the hint questions and the industry tree (two levels).
class RegisterDlg : public QDialog
{
public:
    enum {
        IDC_USER = 1005, IDC_PASSWORD = 1006, IDC_QUESTION = 1104, IDC_ANSWER = 1008, IDC_FULL_NAME = 1009,
        IDC_EMAIL = 1010, IDC_PHONE = 1011, IDC_LOCATION1 = 1106, IDC_LOCATION2 = 1107, IDC_LOCATION3 = 1108,
        IDC_STREET = 1012, IDC_MOBILE = 1013, IDC_POST_CODE = 1014, IDC_POSITION = 1066, IDC_COMPANY = 1100,
        IDC_INDUSTRY_GROUP = 1117, IDC_INDUSTRY = 1110, IDC_PROFILE = 1015
    };

    explicit RegisterDlg(QWidget* parent = nullptr);

    // The text of a control (edit or combo) by id, as taken on confirm.
    std::string text(int id) const;
    void setText(int id, const QString& text);
    QComboBox* combo(int id) const;

    const OptionTreeNode& locationTree() const { return locations_; }
    const OptionTreeNode& industryTree() const { return industries_; }

    // Confirm: refuses an empty user name, password or e-mail with a message;
    // otherwise takes the texts and closes accepted.
    void OnOK();
    void OnSelectLocation1(int index);
    void OnSelectLocation2(int index);
    void OnSelectIndustryGroup(int index);

    // Every control's text as taken on the last confirm (empty before one).
    const std::map<int, std::string>& taken() const { return taken_; }
    // Puts texts taken from an earlier form back: edits as they were, and each
    // list's entry selected, a level's choices filled from the level above.
    void restore(const std::map<int, std::string>& texts);

private:
    void OnInitDialog();
    // Empties the combo and fills it with the node's children (sorted), each
    // entry carrying its node.
    static void fillChildren(QComboBox* combo, const OptionTreeNode* node);
    static const OptionTreeNode* nodeAt(QComboBox* combo, int index);

    OptionTreeNode locations_;
    OptionTreeNode industries_;
    std::vector<std::string> questions_;
    std::map<int, QLineEdit*> edits_;
    std::map<int, QComboBox*> combos_;
    QTextEdit* profile_ = nullptr;
    std::map<int, std::string> taken_;
};
