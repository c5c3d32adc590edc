/*
 * Lays out one control per field from a table and moves values between a key-to-text map and those
 * controls. The caller sets texts by key, and sets edit mode, before showing the form. initialize
 * runs once from the show and fills the controls, the choice lists and location level 1; the first
 * paint then restores levels 2 and 3. OK reads the editable controls back into the map. It refuses
 * on a number that doesn't parse or, in edit mode, when editRight is zero.
 */
#include "resource_library/ui/PropertyForm.h"

#include "collab/ui/UploadLists.h"
#include "platform/win/MessageBox.h"

#include <QButtonGroup>
#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

const OptionTreeNode* nodeData(QComboBox* box, int index)
{
    // A negative index means nothing is selected and so no node; entries added without a node give
    // null too.
    return index < 0 ? nullptr : static_cast<const OptionTreeNode*>(box->itemData(index).value<void*>());
}

// Sorted combo: entries in the user's collation order, each with its node.
void addSorted(QComboBox* box, std::vector<std::pair<QString, const OptionTreeNode*>> entries)
{
    QCollator collator;
    // stable_sort keeps entries that compare equal in their given order.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    for (const auto& e : entries)
        box->addItem(e.first, QVariant::fromValue(const_cast<void*>(static_cast<const void*>(e.second))));
}

// Numbers are read and written with '.' whatever the user's locale.
bool parseNumber(const QString& text, float& value)
{
    bool ok = false;
    const float v = QLocale::c().toFloat(text.trimmed(), &ok);
    if (ok)
        value = v;
    return ok;
}

QString numberText(float value)
{
    return QLocale::c().toString(value, 'g', 9);
}

}  // namespace

PropertyForm::PropertyForm(int idd, const QString& title, std::vector<Field> fields, int okId, int cancelId,
                           QWidget* parent)
    : QDialog(parent), fields_(std::move(fields)), opened_(QDateTime::currentDateTime())
{
    setObjectName(QString::number(idd));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    build(okId, cancelId);
}

void PropertyForm::build(int okId, int cancelId)
{
    auto* grid = new QGridLayout;
    int row = 0;
    QHBoxLayout* pending = nullptr;  // controls without label join the row above
    QButtonGroup* pair = nullptr;    // each radio pair chooses on its own
    for (const Field& f : fields_) {
        QWidget* w = nullptr;
        switch (f.kind) {
        case Kind::Name: {
            auto* e = new QLineEdit(this);
            e->setReadOnly(true);
            w = e;
            break;
        }
        case Kind::Text:
        case Kind::Number:
            w = new QLineEdit(this);
            break;
        case Kind::List:
        case Kind::Location: {
            auto* c = new QComboBox(this);
            c->setEditable(true);
            // Editable so a value that isn't listed can be typed; NoInsert keeps typed text out of
            // the list.
            c->setInsertPolicy(QComboBox::NoInsert);
            w = c;
            break;
        }
        case Kind::Date: {
            auto* d = new QDateEdit(this);
            d->setCalendarPopup(true);
            d->setDate(opened_.date());
            w = d;
            break;
        }
        case Kind::Details:
            w = new QTextEdit(this);
            break;
        case Kind::Radio:
            w = new QRadioButton(QString::fromUtf8(f.label), this);
            // A radio with a list text, or the form's first radio, starts a new group; a following
            // radio with an empty list text joins the current group.
            if (f.list[0] != '\0' || !pair)
                pair = new QButtonGroup(this);
            pair->addButton(static_cast<QRadioButton*>(w));
            break;
        }
        w->setObjectName(QString::number(f.id));
        controls_[f.id] = w;
        // A radio pair's row label stands in its first radio's list text.
        const char* rowLabel = f.kind == Kind::Radio ? f.list : f.label;
        const bool labelled = rowLabel[0] != '\0';
        // A labelled control starts a new grid row, with the label in column 0 and a horizontal
        // box in column 1. An unlabelled control goes into the previous row's box, or into a new
        // empty-labelled row when it comes first.
        if (labelled || !pending) {
            pending = new QHBoxLayout;
            grid->addWidget(new QLabel(QString::fromUtf8(rowLabel), this), row, 0);
            grid->addLayout(pending, row, 1);
            ++row;
        }
        pending->addWidget(w, f.kind == Kind::Details ? 0 : 1);
        if (f.kind == Kind::Location) {
            const int level = f.level;
            // activated fires only on a user's choice, so the fills done in code don't cascade by
            // themselves.
            connect(static_cast<QComboBox*>(w), QOverload<int>::of(&QComboBox::activated), this,
                    [this, level] { onLevelChosen(level); });
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QString::number(okId));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QString::number(cancelId));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &PropertyForm::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void PropertyForm::setNumber(const std::string& key, float value)
{
    texts_[key] = numberText(value).toStdString();
}

std::string PropertyForm::text(const std::string& key) const
{
    auto it = texts_.find(key);
    return it == texts_.end() ? std::string() : it->second;
}

float PropertyForm::number(const std::string& key) const
{
    // A missing key or unparsable text gives 0.
    float value = 0.0f;
    parseNumber(QString::fromStdString(text(key)), value);
    return value;
}

QWidget* PropertyForm::control(int id) const
{
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QComboBox* PropertyForm::combo(int id) const
{
    return qobject_cast<QComboBox*>(control(id));
}

const PropertyForm::Field* PropertyForm::fieldOfKey(const std::string& key) const
{
    for (const Field& f : fields_)
        if (key == f.key)
            return &f;
    return nullptr;
}

QComboBox* PropertyForm::levelCombo(int level) const
{
    for (const Field& f : fields_)
        if (f.kind == Kind::Location && f.level == level)
            return combo(f.id);
    return nullptr;
}

void PropertyForm::loadLists()
{
    UploadLists::loadTree(UploadLists::fileOf("LocationDirectory"), "world", locations_);
    for (const Field& f : fields_)
        if (f.kind == Kind::List && !lists_.count(f.list)) {
            std::vector<std::string>& values = lists_[f.list];
            UploadLists::loadValues(UploadLists::fileOf(f.list), values);
        }
}

// A level's entries from a node's children (level 3: no item data needed,
// but the node is kept all the same).
void PropertyForm::fillLevel(int level, const OptionTreeNode* parent)
{
    QComboBox* box = levelCombo(level);
    if (!box)
        return;
    box->clear();
    box->setEditText(QString());
    // The box is emptied even without a parent, so a level below a choice with no node is left
    // blank.
    if (!parent)
        return;
    std::vector<std::pair<QString, const OptionTreeNode*>> entries;
    for (const OptionTreeNode& child : parent->children)
        entries.emplace_back(QString::fromStdString(child.name), &child);
    addSorted(box, std::move(entries));
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

void PropertyForm::onLevelChosen(int level)
{
    QComboBox* box = levelCombo(level);
    // Level 3 has nothing below it. At level 1 or 2 the chosen node refills the next level; with
    // no current entry the node is null, which empties that level.
    if (!box || level >= 3)
        return;
    fillLevel(level + 1, nodeData(box, box->currentIndex()));
}

// Selects `text` when listed; else leaves it typed (keepTyped) or empty.
bool PropertyForm::restore(QComboBox* box, const std::string& text, bool keepTyped)
{
    // Empty text is never looked up and always ends with no selection and an empty edit field.
    // Example: a text listed at index 4 selects index 4 and returns true; an unlisted text stays
    // in the edit field only with keepTyped.
    const int index = text.empty() ? -1 : box->findText(QString::fromStdString(text), Qt::MatchExactly);
    if (index >= 0) {
        box->setCurrentIndex(index);
        return true;
    }
    box->setCurrentIndex(-1);
    box->setEditText(keepTyped ? QString::fromStdString(text) : QString());
    return false;
}

void PropertyForm::initialize()
{
    // Runs once, whichever of showEvent, firstPaint or accept calls it first.
    if (initialized_)
        return;
    initialized_ = true;
    // The values into their controls.
    for (const Field& f : fields_) {
        const QString value = QString::fromStdString(text(f.key));
        switch (f.kind) {
        case Kind::Name:
        case Kind::Text:
            static_cast<QLineEdit*>(control(f.id))->setText(value);
            break;
        case Kind::Number:
            // Numbers are parsed and printed again, so "12.50" shows as "12.5" and unparsable text
            // as "0".
            static_cast<QLineEdit*>(control(f.id))->setText(numberText(number(f.key)));
            break;
        case Kind::List:
        case Kind::Location:
            // Only the edit text is set for now; the entries are added below, and restore then
            // matches against this text.
            combo(f.id)->setEditText(value);
            break;
        case Kind::Date: {
            // The record's date when its text reads in the user's format.
            const QLocale locale;
            QDateTime when = locale.toDateTime(value, QLocale::ShortFormat);
            // Tries a date with a time first, then a date alone, both in the short format readBack
            // writes; a new form keeps its opening day.
            QDate date = when.isValid() ? when.date() : locale.toDate(value, QLocale::ShortFormat);
            if (editMode && date.isValid())
                static_cast<QDateEdit*>(control(f.id))->setDate(date);
            break;
        }
        case Kind::Details:
            static_cast<QTextEdit*>(control(f.id))->setPlainText(value);
            break;
        case Kind::Radio:
            break;
        }
    }
    // Lists load after the texts are in the combos, because the fills below read each typed text
    // back out of its combo.
    loadLists();
    for (const Field& f : fields_) {
        if (f.kind != Kind::List)
            continue;
        QComboBox* box = combo(f.id);
        const QString typed = box->currentText();
        std::vector<std::pair<QString, const OptionTreeNode*>> entries;
        for (const std::string& v : lists_[f.list])
            entries.emplace_back(QString::fromStdString(v), nullptr);
        addSorted(box, std::move(entries));
        // Edit mode keeps the record's text and selects it when it is listed. A new form selects
        // the first entry of a level-1 list and otherwise keeps the given text.
        if (editMode)
            restore(box, typed.toStdString(), true);
        else if (f.level == 1 && box->count() > 0)
            box->setCurrentIndex(0);
        else
            restore(box, typed.toStdString(), true);
    }
    // Level 1 from the tree; its choice fills level 2 (the caller's level-2
    // and level-3 texts come back at the first paint).
    QComboBox* first = levelCombo(1);
    if (first && !locations_.children.empty()) {
        // Taken before fillLevel clears the edit text.
        const std::string given = first->currentText().toStdString();
        fillLevel(1, &locations_);
        if (editMode)
            restore(first, given, true);
        else
            first->setCurrentIndex(0);
        // The chosen node fills level 2, or empties it when the text matched no entry; level 3
        // stays empty until firstPaint.
        const OptionTreeNode* chosen = nodeData(first, first->currentIndex());
        fillLevel(2, chosen);
        fillLevel(3, nullptr);
    }
}

void PropertyForm::firstPaint()
{
    initialize();
    if (painted_)
        return;
    painted_ = true;
    QComboBox* second = levelCombo(2);
    QComboBox* third = levelCombo(3);
    if (!second || !third)
        return;
    const Field* f2 = fieldOfKey("location2");
    const Field* f3 = fieldOfKey("location3");
    if (!f2 || !f3)
        return;
    // Level 3 can be filled only from a selected level-2 node. A new form keeps the given texts
    // only when they are listed; edit mode keeps unlisted ones typed.
    if (restore(second, text(f2->key), editMode)) {
        fillLevel(3, nodeData(second, second->currentIndex()));
        restore(third, text(f3->key), editMode);
    } else {
        // With level 2 unmatched, level 3 has no entries. Edit mode keeps the record's level-3
        // text typed, and a new form clears it.
        restore(third, editMode ? text(f3->key) : std::string(), editMode);
    }
}

void PropertyForm::showEvent(QShowEvent* event)
{
    initialize();
    QDialog::showEvent(event);
}

void PropertyForm::paintEvent(QPaintEvent* event)
{
    firstPaint();
    QDialog::paintEvent(event);
}

bool PropertyForm::readBack()
{
    // Values are gathered first and committed only when every field reads, so a refused number
    // leaves texts_ unchanged.
    std::map<std::string, std::string> read;
    for (const Field& f : fields_) {
        switch (f.kind) {
        case Kind::Name:
            break;  // never read back
        case Kind::Text:
            read[f.key] = static_cast<QLineEdit*>(control(f.id))->text().toStdString();
            break;
        case Kind::Number: {
            auto* edit = static_cast<QLineEdit*>(control(f.id));
            float value = 0.0f;
            if (!parseNumber(edit->text(), value)) {
                // The first bad number stops the read with a message, and its field gets the focus
                // with the text selected for retyping.
                win::messageBox(kNotANumber);
                edit->setFocus();
                edit->selectAll();
                return false;
            }
            // Saved as printed again, so " 3.50" becomes "3.5".
            read[f.key] = numberText(value).toStdString();
            break;
        }
        case Kind::List:
        case Kind::Location:
            read[f.key] = combo(f.id)->currentText().toStdString();
            break;
        case Kind::Date: {
            const QDate date = static_cast<QDateEdit*>(control(f.id))->date();
            // The chosen day with the opening time, in the user's short format, so the text
            // depends on the user's locale.
            read[f.key] = QLocale().toString(QDateTime(date, opened_.time()), QLocale::ShortFormat).toStdString();
            break;
        }
        case Kind::Details:
            read[f.key] = static_cast<QTextEdit*>(control(f.id))->toPlainText().toStdString();
            break;
        case Kind::Radio:
            break;
        }
    }
    for (auto& [key, value] : read)
        texts_[key] = value;
    return true;
}

void PropertyForm::accept()
{
    initialize();
    // Without the edit right the dialog stays open with a message, and nothing is read back.
    if (editMode && editRight == 0) {
        win::messageBox(kNoRight);
        return;
    }
    if (readBack())
        QDialog::accept();
}
