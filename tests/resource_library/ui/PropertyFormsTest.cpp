// The four upload property forms with the shipped upload lists: cascaded
// locations, remembered levels, sorted lists, no configuration, numbers in
// a comma locale, edit mode with and without the right to edit.
#include "config/ConfigManager.h"
#include "platform/win/MessageBox.h"
#include "resource_library/ui/PicturePropertyDlg.h"
#include "resource_library/ui/UploadHousePropertyDlg.h"
#include "resource_library/ui/UploadModelPropertyDlg.h"
#include "resource_library/ui/UploadScenePropertyDlg.h"

#include <QCollator>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// Collects the text of each item in row order, so a test can compare whole lists or check
// membership. An empty box gives an empty list.
QStringList entries(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// setCurrentIndex alone does not emit activated, so the signal is emitted by hand to imitate a
// user's pick, which the cascade tests depend on. ASSERT_GE inside a void helper returns only from
// the helper, not from the calling test, and the unknown text goes into the failure message.
void choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Every message box shown during a test is recorded and answered with IDOK, so no box appears.
// TearDown puts back the previous box function and the C default locale.
class PropertyForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old function is kept so that TearDown can restore it. The lambda captures this, so
        // it must not be left installed after the fixture is gone.
        previous_ = win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
            messages_.push_back(text);
            return win::IDOK;
        });
    }
    void TearDown() override
    {
        win::setMessageBoxFunction(previous_);
        // Undoes the German default locale set by the number test, so later tests do not inherit
        // comma decimals.
        QLocale::setDefault(QLocale::c());
    }
    // Texts in the order they were shown. Tests clear it before the step whose messages they
    // compare.
    std::vector<std::string> messages_;
    win::MessageBoxFunction previous_;
};

}  // namespace

// Each form must have its window title and a child widget for each listed id. The ids are looked
// up by their decimal text as object names.
TEST_F(PropertyForms, EachFormHasItsControls)
{
    // Supplies the upload lists. Without it the combos stay empty, as the test without a
    // configuration shows. It must stay alive while the forms are built.
    ConfigManager config("Main.cfg");
    const struct {
        std::shared_ptr<PropertyForm> form;
        std::vector<int> ids;
        QString title;
    } forms[] = {
        {std::make_shared<UploadModelPropertyDlg>(),
         {1005, 1105, 1106, 1107, 1108, 1008, 1006, 1007, 1009, 1010, 1110, 1111, 1112, 1113, 1114, 1014, 3, 4}, "属性设置"},
        {std::make_shared<PicturePropertyDlg>(),
         {1005, 1105, 1106, 1107, 1108, 1008, 1006, 1007, 1009, 1010, 1110, 1111, 1112, 1014, 1, 2}, "属性设置"},
        {std::make_shared<UploadHousePropertyDlg>(),
         {1005, 1008, 1104, 1106, 1107, 1010, 1011, 1006, 1007, 1110, 1009, 1111, 1112, 1014, 1, 2}, "Dialog"},
        {std::make_shared<UploadScenePropertyDlg>(),
         {1005, 1008, 1104, 1106, 1107, 1111, 1112, 1113, 1011, 1012, 1006, 1007, 1009, 1010, 1014, 1, 2}, "属性设置"},
    };
    for (const auto& f : forms) {
        EXPECT_EQ(f.form->windowTitle(), f.title);
        for (int id : f.ids)
            EXPECT_TRUE(f.form->findChild<QWidget*>(QString::number(id))) << f.form->objectName().toStdString() << " " << id;
    }
    // The radio pairs choose independently.
    UploadModelPropertyDlg model;
    // 1111 and 1113 are in different groups. If both shared one auto-exclusive group, checking cad
    // would uncheck goods.
    auto* goods = model.findChild<QRadioButton*>("1111");
    auto* cad = model.findChild<QRadioButton*>("1113");
    goods->setChecked(true);
    cad->setChecked(true);
    EXPECT_TRUE(goods->isChecked());
}

TEST_F(PropertyForms, LocationsCascadeAndListsAreSorted)
{
    ConfigManager config("Main.cfg");
    UploadModelPropertyDlg form;
    form.setText("name", "测试凳子");
    // initialize and then firstPaint, the order used in every test. The cascade's levels are
    // filled by the first paint.
    form.initialize();
    form.firstPaint();
    QComboBox* level1 = form.combo(1106);
    QComboBox* level2 = form.combo(1107);
    QComboBox* level3 = form.combo(1108);
    EXPECT_EQ(form.locations().name, "world");
    EXPECT_EQ(level1->currentIndex(), 0) << "the first entry is selected";
    // When level 1 is 中国, level 2 must list 北京市. Otherwise the check reduces to "level 2 is not
    // empty", because value(0) of an empty list is "", which an empty list does not contain.
    EXPECT_TRUE(entries(level2).contains(level1->currentText() == "中国" ? "北京市" : entries(level2).value(0)));
    // Level 3 stays empty until a level-2 entry is chosen.
    EXPECT_EQ(level3->count(), 0);
    EXPECT_EQ(static_cast<QLineEdit*>(form.control(1005))->text(), "测试凳子");
    // The unit list must already be in QCollator order for the default locale. A stable sort
    // leaves ties in place, so an already sorted list compares equal.
    const QStringList units = entries(form.combo(1110));
    EXPECT_TRUE(units.contains("个"));
    QStringList sorted = units;
    QCollator collator;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    EXPECT_EQ(units, sorted);
    EXPECT_EQ(units.size(), 8);

    // Choosing through level 1 and level 2 fills level 3 with the children of the chosen level-2
    // entry only.
    choose(level1, "中国");
    choose(level2, "上海市");
    EXPECT_TRUE(entries(level3).contains("徐汇区"));
    EXPECT_FALSE(entries(level3).contains("海淀区"));
    choose(level1, "其他国家和地区");
    EXPECT_FALSE(entries(level2).contains("上海市"));
    EXPECT_TRUE(entries(level3).contains("徐汇区")) << "level 3 keeps its entries until level 2 changes";
}

TEST_F(PropertyForms, RememberedLevelsComeBackAtTheFirstPaint)
{
    ConfigManager config("Main.cfg");
    // Each case gives the remembered level-2 and level-3 texts and what combos 1106 and 1107 show
    // after the first paint. A level-3 text not found under its level-2 entry shows as empty, and
    // an unknown level-2 text blanks both levels.
    const struct {
        const char* level2;
        const char* level3;
        QString shown2, shown3;
    } cases[] = {
        {"上海市", "徐汇区", "上海市", "徐汇区"},
        {"上海市", "不存在区", "上海市", ""},
        {"火星", "徐汇区", "", ""},
    };
    for (const auto& c : cases) {
        UploadHousePropertyDlg form;
        form.setText("location2", c.level2);
        form.setText("location3", c.level3);
        form.initialize();
        // Level 1 must be the entry whose children hold the remembered texts.
        choose(form.combo(1104), "中国");
        form.firstPaint();
        EXPECT_EQ(form.combo(1106)->currentText(), c.shown2) << c.level2;
        EXPECT_EQ(form.combo(1107)->currentText(), c.shown3) << c.level3;
        // The house type starts at the first entry in new mode.
        EXPECT_EQ(form.combo(1008)->currentIndex(), 0);
    }
}

// No ConfigManager exists here, so every list combo is empty. Text typed into the editable combos
// is still what accept stores.
TEST_F(PropertyForms, WithoutConfigurationCombosStayEmptyAndTypedValuesCount)
{
    UploadScenePropertyDlg form;
    form.initialize();
    form.firstPaint();
    for (int id : {1008, 1104, 1106, 1107, 1111, 1112, 1113})
        EXPECT_EQ(form.combo(id)->count(), 0) << id;
    form.combo(1008)->setEditText("复式");
    form.combo(1111)->setEditText("中国");
    static_cast<QLineEdit*>(form.control(1007))->setText("88.5");
    // accept reads the controls back into the form's values. 1008 is stored as sceneType, 1111 as
    // location1 and 1007 as the number buildingArea.
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.text("sceneType"), "复式");
    EXPECT_EQ(form.text("location1"), "中国");
    EXPECT_FLOAT_EQ(form.number("buildingArea"), 88.5f);
}

TEST_F(PropertyForms, NumbersTakeADotInAnyLocaleAndRefuseTheRest)
{
    // Comma is the decimal separator in this locale. The form must still read only the dot form.
    // "1,5" and the empty text are refused just like "abc".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        const char* text;
        bool accepted;
        float value;
    } cases[] = {{"12.5", true, 12.5f}, {"0", true, 0.0f}, {"abc", false, 0}, {"", false, 0}, {"1,5", false, 0}};
    for (const auto& c : cases) {
        // Cleared for each case, so each refusal must produce exactly one kNotANumber message.
        messages_.clear();
        PicturePropertyDlg form;
        form.initialize();
        static_cast<QLineEdit*>(form.control(1010))->setText(c.text);
        form.accept();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted) << c.text;
        if (c.accepted)
            EXPECT_FLOAT_EQ(form.number("price"), c.value) << c.text;
        else
            EXPECT_EQ(messages_, std::vector<std::string>{PropertyForm::kNotANumber}) << c.text;
    }
}

TEST_F(PropertyForms, EditModeShowsTheRecordAndNeedsTheRight)
{
    ConfigManager config("Main.cfg");
    // This is the default locale, which is C after the fixture's TearDown. The record date is
    // formatted with it, so the form can parse it back to 2020-03-14. Text that does not parse
    // falls back to today's date.
    const QLocale locale;
    const QDate recordDate(2020, 3, 14);
    const struct {
        const char* houseType;
        QString shownType;
        std::string date;
        QDate shownDate;
    } cases[] = {
        {"别墅", "别墅", locale.toString(recordDate, QLocale::ShortFormat).toStdString(), recordDate},
        {"城堡", "城堡", "not a date", QDate::currentDate()},
    };
    for (const auto& c : cases) {
        UploadHousePropertyDlg house;
        // Both flags are set before initialize, because initialize fills the controls from the
        // stored record.
        house.editMode = true;
        house.editRight = 1;
        house.setText("houseType", c.houseType);
        house.setText("location1", "中国");
        house.setText("location2", "上海市");
        house.setText("location3", "黄浦区");
        // The stored number 75.25 must come back in control 1007 as the text "75.25".
        house.setNumber("usableArea", 75.25f);
        house.initialize();
        house.firstPaint();
        EXPECT_EQ(house.combo(1008)->currentText(), c.shownType);
        EXPECT_EQ(house.combo(1104)->currentText(), "中国");
        EXPECT_EQ(house.combo(1106)->currentText(), "上海市");
        EXPECT_EQ(house.combo(1107)->currentText(), "黄浦区");
        EXPECT_EQ(static_cast<QLineEdit*>(house.control(1007))->text(), "75.25");
        house.accept();
        EXPECT_EQ(house.result(), QDialog::Accepted);
        // accept stores the house type unchanged, whether or not it appears in the configured
        // list.
        EXPECT_EQ(house.text("houseType"), c.houseType);

        UploadModelPropertyDlg model;
        model.editMode = true;
        model.editRight = 1;
        model.setText("launchDate", c.date);
        model.initialize();
        EXPECT_EQ(static_cast<QDateEdit*>(model.control(1105))->date(), c.shownDate);
    }
    // Without the right OK refuses; Cancel closes.
    messages_.clear();
    UploadModelPropertyDlg model;
    model.editMode = true;
    // Edit mode without the right. The refused OK leaves the dialog open and shows exactly one
    // kNoRight message. reject then sets the result to Rejected.
    model.editRight = 0;
    model.initialize();
    model.accept();
    EXPECT_NE(model.result(), QDialog::Accepted);
    EXPECT_EQ(messages_, std::vector<std::string>{PropertyForm::kNoRight});
    model.reject();
    EXPECT_EQ(model.result(), QDialog::Rejected);
}

// Pictures of the four forms, new and in edit mode, for the reviewer:
// <build>/screenshots/form_*.png.
TEST_F(PropertyForms, PicturesOfTheFormsNewAndInEditMode)
{
    ConfigManager config("Main.cfg");
    // The build-directory macro gives the output folder. mkpath also succeeds when the folder
    // already exists.
    const QString folder = QString(NESTIVA_BINARY_DIR) + "/screenshots";
    QDir().mkpath(folder);
    const struct {
        const char* name;
        // A factory, so each form and mode pair gets a fresh dialog, held through the PropertyForm
        // base.
        std::function<std::unique_ptr<PropertyForm>()> make;
    } forms[] = {
        {"model", [] { return std::make_unique<UploadModelPropertyDlg>(); }},
        {"picture", [] { return std::make_unique<PicturePropertyDlg>(); }},
        {"house", [] { return std::make_unique<UploadHousePropertyDlg>(); }},
        {"scene", [] { return std::make_unique<UploadScenePropertyDlg>(); }},
    };
    for (const auto& f : forms) {
        for (bool edit : {false, true}) {
            std::unique_ptr<PropertyForm> form = f.make();
            form->setText("name", "测试凳子");
            if (edit) {
                form->editMode = true;
                form->editRight = 1;
                // Every form gets the same set of keys. std::map visits them in key order.
                for (const auto& [key, value] : std::map<std::string, std::string>{
                         {"location1", "中国"}, {"location2", "上海市"}, {"location3", "徐汇区"},
                         {"brand", "老牌子"}, {"modelNumber", "A-100"}, {"unit", "套"}, {"houseType", "别墅"},
                         {"sceneType", "复式"}, {"designStyle", "中式"}, {"estateName", "绿地小区"},
                         {"designer", "林"}, {"details", "实木，手工打磨。"}})
                    form->setText(key, value);
                form->setNumber("price", 1280.5f);
                form->setNumber("buildingArea", 120.0f);
            }
            // The form is shown before firstPaint, and events are processed before grab, so the
            // picture has its final layout. For example, the house form in edit mode is saved as
            // form_house_edit.png.
            form->show();
            form->firstPaint();
            QApplication::processEvents();
            const QString path = folder + "/form_" + f.name + (edit ? "_edit" : "_new") + ".png";
            EXPECT_TRUE(form->grab().save(path)) << path.toStdString();
            form->hide();
        }
    }
}
