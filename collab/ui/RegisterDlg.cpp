/*
 * Builds the registration form in a grid. Its line edits and combo boxes are kept in maps by id,
 * so text, setText, restore and OnOK can reach any control by number. The location and industry
 * combos are cascaded: each entry stores a pointer to its OptionTreeNode, and choosing an entry
 * refills the level below from that node's children. OnInitDialog loads the trees and questions
 * from the upload lists once, at construction. OnOK validates the form and snapshots every text
 * into taken_, which text() reads before the live controls.
 */
#include "collab/ui/RegisterDlg.h"

#include "platform/win_gui/DialogButtons.h"

#include "collab/ui/UploadLists.h"
#include "platform/win/MessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QComboBox* makeCombo(QWidget* parent, int id)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(id));
    combo->setEditable(true);
    // Every combo is editable, so text outside the loaded lists can be typed, and typed entries
    // are inserted in alphabetical order.
    combo->setInsertPolicy(QComboBox::InsertAlphabetically);
    return combo;
}

} // namespace

RegisterDlg::RegisterDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("RegisterDlg");
    setWindowTitle("用户注册信息");
    auto* grid = new QGridLayout;
    // Puts the label at the given column and the edit one column to its right. A "*" follows for
    // the fields OnOK requires. The right half of the form starts at column 3.
    auto edit = [&](int id, const char* label, int row, int column, bool password = false, bool marked = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        if (password)
            e->setEchoMode(QLineEdit::Password);
        grid->addWidget(new QLabel(label, this), row, column);
        grid->addWidget(e, row, column + 1);
        if (marked)
            grid->addWidget(new QLabel("*", this), row, column + 2);
        edits_[id] = e;
    };
    auto combo = [&](int id, int row, int column) {
        QComboBox* c = makeCombo(this, id);
        combos_[id] = c;
        grid->addWidget(c, row, column);
        return c;
    };
    edit(IDC_USER, "用 户 名:", 0, 0, false, true);
    edit(IDC_PASSWORD, "密      码:", 1, 0, true, true);
    grid->addWidget(new QLabel("问题提示:", this), 2, 0);
    combo(IDC_QUESTION, 2, 1);
    edit(IDC_ANSWER, "提示答案:", 3, 0);
    edit(IDC_FULL_NAME, "真实姓名:", 4, 0);
    edit(IDC_EMAIL, "电子邮箱:", 5, 0, false, true);
    edit(IDC_PHONE, "固定电话:", 6, 0);
    edit(IDC_MOBILE, "手     机:", 0, 3);
    edit(IDC_POST_CODE, "邮政编码:", 1, 3);
    edit(IDC_POSITION, "您的职位:", 2, 3);
    edit(IDC_COMPANY, "公司名称:", 3, 3);
    edit(IDC_STREET, "街道地址:", 4, 3);

    auto* locations = new QHBoxLayout;
    for (int id : {IDC_LOCATION1, IDC_LOCATION2, IDC_LOCATION3}) {
        QComboBox* c = makeCombo(this, id);
        combos_[id] = c;
        locations->addWidget(c);
    }
    grid->addWidget(new QLabel("公司所在:", this), 7, 0);
    grid->addLayout(locations, 7, 1, 1, 4);

    auto* industry = new QHBoxLayout;
    for (int id : {IDC_INDUSTRY_GROUP, IDC_INDUSTRY}) {
        QComboBox* c = makeCombo(this, id);
        combos_[id] = c;
        industry->addWidget(c);
    }
    grid->addWidget(new QLabel("主营行业:", this), 8, 0);
    grid->addLayout(industry, 8, 1, 1, 4);

    auto* modes = new QHBoxLayout;
    // The four business-mode radios take ids 1118 to 1121 in order. They are in neither edits_ nor
    // combos_, so text, restore and OnOK don't see them.
    int radioId = 1118;
    for (const char* text : {"生产型", "贸易型", "服务型", "政府或其他机构"}) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(QString::number(radioId++));
        modes->addWidget(r);
    }
    grid->addWidget(new QLabel("经营模式:", this), 9, 0);
    grid->addLayout(modes, 9, 1, 1, 4);

    profile_ = new QTextEdit(this);
    profile_->setObjectName(QString::number(IDC_PROFILE));
    profile_->setAcceptRichText(true);
    grid->addWidget(new QLabel("公司简介:", this), 10, 0);
    grid->addWidget(profile_, 10, 1, 1, 4);

    QDialogButtonBox* buttons = makeOkCancel(*this, [this] { OnOK(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // activated fires only on a user's choice, not on setCurrentIndex, so restore calls the select
    // handlers itself.
    connect(combos_[IDC_LOCATION1], qOverload<int>(&QComboBox::activated), this,
            [this](int i) { OnSelectLocation1(i); });
    connect(combos_[IDC_LOCATION2], qOverload<int>(&QComboBox::activated), this,
            [this](int i) { OnSelectLocation2(i); });
    connect(combos_[IDC_INDUSTRY_GROUP], qOverload<int>(&QComboBox::activated), this,
            [this](int i) { OnSelectIndustryGroup(i); });
    OnInitDialog();
}

QComboBox* RegisterDlg::combo(int id) const
{
    auto it = combos_.find(id);
    return it == combos_.end() ? nullptr : it->second;
}

const OptionTreeNode* RegisterDlg::nodeAt(QComboBox* combo, int index)
{
    if (!combo || index < 0 || index >= combo->count())
        return nullptr;
    // The index was range-checked, so the item exists, and its data holds the node address that
    // fillChildren stored.
    return reinterpret_cast<const OptionTreeNode*>(combo->itemData(index).value<quintptr>());
}

void RegisterDlg::fillChildren(QComboBox* combo, const OptionTreeNode* node)
{
    combo->clear();
    // The edit text is cleared as well, since an editable combo would otherwise keep text typed at
    // the old level.
    combo->clearEditText();
    if (!node)
        return;
    // The stored addresses point into the tree's children vectors, so they hold only while
    // locations_ and industries_ stay unchanged.
    for (const OptionTreeNode& child : node->children)
        combo->addItem(QString::fromStdString(child.name), QVariant::fromValue(reinterpret_cast<quintptr>(&child)));
    // Sorting moves each item together with its data, so the addresses still match the names.
    // Index -1 leaves nothing chosen.
    combo->model()->sort(0);
    combo->setCurrentIndex(-1);
}

void RegisterDlg::OnInitDialog()
{
    UploadLists::loadTree(UploadLists::fileOf("LocationDirectory"), "world", locations_);
    UploadLists::loadValues(UploadLists::fileOf("Question"), questions_);
    UploadLists::loadTree(UploadLists::fileOf("ProductType"), "Root", industries_);

    fillChildren(combos_[IDC_LOCATION1], &locations_);
    // The lower levels are filled from the first children in file order, not from the first sorted
    // entry, and nothing is chosen in any level.
    if (!locations_.children.empty()) {
        const OptionTreeNode& first = locations_.children.front();
        fillChildren(combos_[IDC_LOCATION2], &first);
        if (!first.children.empty())
            fillChildren(combos_[IDC_LOCATION3], &first.children.front());
    }
    fillChildren(combos_[IDC_INDUSTRY_GROUP], &industries_);
    if (!industries_.children.empty())
        fillChildren(combos_[IDC_INDUSTRY], &industries_.children.front());
    QComboBox* questions = combos_[IDC_QUESTION];
    for (const std::string& q : questions_)
        questions->addItem(QString::fromStdString(q));
    questions->model()->sort(0);
    questions->setCurrentIndex(-1);
}

void RegisterDlg::OnSelectLocation1(int index)
{
    // An index of -1 or one out of range gives no node, so the level below is only emptied.
    fillChildren(combos_[IDC_LOCATION2], nodeAt(combos_[IDC_LOCATION1], index));
}

void RegisterDlg::OnSelectLocation2(int index)
{
    fillChildren(combos_[IDC_LOCATION3], nodeAt(combos_[IDC_LOCATION2], index));
}

void RegisterDlg::OnSelectIndustryGroup(int index)
{
    fillChildren(combos_[IDC_INDUSTRY], nodeAt(combos_[IDC_INDUSTRY_GROUP], index));
}

std::string RegisterDlg::text(int id) const
{
    // After a confirm, the snapshot wins, so later edits to the controls aren't seen. Before any
    // confirm, or after a refused one, the live control is read.
    auto taken = taken_.find(id);
    if (taken != taken_.end())
        return taken->second;
    if (auto e = edits_.find(id); e != edits_.end())
        return e->second->text().toStdString();
    if (auto c = combos_.find(id); c != combos_.end())
        return c->second->currentText().toStdString();
    if (id == IDC_PROFILE)
        return profile_->toPlainText().toStdString();
    return std::string();
}

void RegisterDlg::setText(int id, const QString& text)
{
    if (auto e = edits_.find(id); e != edits_.end())
        e->second->setText(text);
    else if (auto c = combos_.find(id); c != combos_.end())
        c->second->setEditText(text);
    else if (id == IDC_PROFILE)
        profile_->setPlainText(text);
}

void RegisterDlg::restore(const std::map<int, std::string>& texts)
{
    auto textOf = [&](int id) {
        auto it = texts.find(id);
        return it == texts.end() ? QString() : QString::fromStdString(it->second);
    };
    for (const auto& [id, e] : edits_)
        e->setText(textOf(id));
    profile_->setPlainText(textOf(IDC_PROFILE));
    // A list above fills the one below, so they are chosen top down.
    auto choose = [&](int id) {
        QComboBox* c = combos_[id];
        // findText gives -1 for a text that isn't in the list; the editable combo then shows that
        // text anyway. For example, location1 found at index 2 fills location2 from that entry's
        // children, while -1 empties location2.
        const int index = c->findText(textOf(id));
        c->setCurrentIndex(index);
        if (index < 0 && c->isEditable())
            c->setEditText(textOf(id));
        return index;
    };
    choose(IDC_QUESTION);
    OnSelectLocation1(choose(IDC_LOCATION1));
    OnSelectLocation2(choose(IDC_LOCATION2));
    choose(IDC_LOCATION3);
    OnSelectIndustryGroup(choose(IDC_INDUSTRY_GROUP));
    choose(IDC_INDUSTRY);
}

void RegisterDlg::OnOK()
{
    // The snapshot is emptied first, so a refused confirm leaves taken() empty.
    taken_.clear();
    std::map<int, std::string> texts;
    for (const auto& [id, e] : edits_)
        texts[id] = e->text().toStdString();
    for (const auto& [id, c] : combos_)
        texts[id] = c->currentText().toStdString();
    texts[IDC_PROFILE] = profile_->toPlainText().toStdString();
    // The checks run in order: user name, password, e-mail. Only the first empty field is
    // reported.
    if (texts[IDC_USER].empty()) {
        win::messageBox("用户名不能为空");
        return;
    }
    if (texts[IDC_PASSWORD].empty()) {
        win::messageBox("用户密码不能为空");
        return;
    }
    if (texts[IDC_EMAIL].empty()) {
        win::messageBox("邮箱不能为空");
        return;
    }
    taken_ = std::move(texts);
    accept();
}
