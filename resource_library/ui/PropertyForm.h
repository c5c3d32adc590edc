#pragma once
#include "collab/ui/OptionTreeNode.h"

#include <QDateTime>
#include <QDialog>

#include <map>
#include <string>
#include <vector>

class QComboBox;

// An upload property form: the fields of a resource's property record on
// the collaboration server, shown new (before an upload) or filled from the
// record (edit mode, where the reply's status is the edit right). Choice
// lists come from the files the upload configuration names; the location
// combos cascade three levels deep. Values are exchanged by field key.
class PropertyForm : public QDialog {
public:
    enum class Kind { Name, Text, Number, List, Location, Date, Details, Radio };
    struct Field {
        int id;
        const char* label;   // "" for a control without label of its own
        Kind kind;
        const char* key;     // the value's key ("" for radios)
        const char* list;    // List: the configuration key of its entries;
                             // the first radio of a pair: the pair's label
        int level;           // Location: 1..3; List: 1 when the first entry is selected
    };
    static constexpr const char* kNoRight = "您没有对该资源属性的修改权限！";
    static constexpr const char* kNotANumber = "请输入一个数字。";

    // Set by the caller before the form is shown.
    bool editMode = false;
    int editRight = 0;
    void setText(const std::string& key, const std::string& text) { texts_[key] = text; }
    void setNumber(const std::string& key, float value);
    // Read by the caller after OK.
    std::string text(const std::string& key) const;
    float number(const std::string& key) const;

    // What the dialog does before it shows: controls from the values, the
    // lists loaded, the combos filled and their first entries selected (in
    // edit mode the record's texts instead).
    void initialize();
    // The first paint: the given location levels 2 and 3 are restored.
    void firstPaint();
    void accept() override;

    bool hasField(const std::string& key) const { return fieldOfKey(key) != nullptr; }
    QWidget* control(int id) const;
    QComboBox* combo(int id) const;
    const OptionTreeNode& locations() const { return locations_; }

protected:
    PropertyForm(int idd, const QString& title, std::vector<Field> fields, int okId, int cancelId,
                 QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build(int okId, int cancelId);
    void loadLists();
    void fillLevel(int level, const OptionTreeNode* parent);
    void onLevelChosen(int level);
    bool restore(QComboBox* box, const std::string& text, bool keepTyped);
    const Field* fieldOfKey(const std::string& key) const;
    QComboBox* levelCombo(int level) const;
    bool readBack();

    std::vector<Field> fields_;
    std::map<int, QWidget*> controls_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, std::vector<std::string>> lists_;
    OptionTreeNode locations_;
    QDateTime opened_;
    bool initialized_ = false;
    bool painted_ = false;
};
