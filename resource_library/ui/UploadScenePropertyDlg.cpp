/*
 * Builds the sample scene property form from a row table in the same layout as the house form,
 * titled "属性设置". It has four list rows, a designer text row and a property price number in place
 * of the house form's orientation, price and radio rows.
 */
#include "resource_library/ui/UploadScenePropertyDlg.h"

// The sceneNature row is shown like the other lists, but PropertyRecords keeps the scene record's
// nature at its default, so a choice made there does not reach the record.
UploadScenePropertyDlg::UploadScenePropertyDlg(QWidget* parent)
    : PropertyForm(IDD, QStringLiteral("属性设置"),
                   {
                       {1005, "样板间名称:", PropertyForm::Kind::Name, "name", "", 0},
                       {1008, "样板间类型:", PropertyForm::Kind::List, "sceneType", "SampleHouseType", 1},
                       {1104, "设 计 风 格:", PropertyForm::Kind::List, "designStyle", "SampleHouseStyle", 1},
                       {1106, "案 例 类 型:", PropertyForm::Kind::List, "caseType", "SampleHouseCase", 1},
                       {1107, "样板间性质:", PropertyForm::Kind::List, "sceneNature", "SampleHouseAttr", 1},
                       {1111, "位            置:", PropertyForm::Kind::Location, "location1", "", 1},
                       {1112, "", PropertyForm::Kind::Location, "location2", "", 2},
                       {1113, "", PropertyForm::Kind::Location, "location3", "", 3},
                       {1011, "", PropertyForm::Kind::Text, "locationDetail", "", 0},
                       {1012, "小 区 名 称:", PropertyForm::Kind::Text, "estateName", "", 0},
                       {1006, "设  计  师:", PropertyForm::Kind::Text, "designer", "", 0},
                       {1007, "建 筑 面 积:", PropertyForm::Kind::Number, "buildingArea", "", 0},
                       {1009, "实 用 面 积:", PropertyForm::Kind::Number, "usableArea", "", 0},
                       {1010, "楼 盘 价 格:", PropertyForm::Kind::Number, "propertyPrice", "", 0},
                       {1014, "详 细 说 明:", PropertyForm::Kind::Details, "details", "", 0},
                   },
                   1, 2, parent)
{
}
