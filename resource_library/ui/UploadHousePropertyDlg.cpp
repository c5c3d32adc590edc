/*
 * Builds the house plan property form by handing PropertyForm the dialog id, a title and a table
 * of rows, followed by two more numbers. Each row gives a control id, label, input kind, field
 * key, one more text and a number.
 */
#include "resource_library/ui/UploadHousePropertyDlg.h"

// The three Location rows carry 1, 2 and 3 in their last column, and the unlabeled text row after
// them holds locationDetail. The Radio rows "是" and "否" have empty field keys, and only the first
// names the group text "真实房型:".
UploadHousePropertyDlg::UploadHousePropertyDlg(QWidget* parent)
    : PropertyForm(IDD, QStringLiteral("Dialog"),
                   {
                       {1005, "名       称:", PropertyForm::Kind::Name, "name", "", 0},
                       {1008, "房型类型:", PropertyForm::Kind::List, "houseType", "HouseType", 1},
                       {1104, "位        置:", PropertyForm::Kind::Location, "location1", "", 1},
                       {1106, "", PropertyForm::Kind::Location, "location2", "", 2},
                       {1107, "", PropertyForm::Kind::Location, "location3", "", 3},
                       {1010, "", PropertyForm::Kind::Text, "locationDetail", "", 0},
                       {1011, "小区名称:", PropertyForm::Kind::Text, "estateName", "", 0},
                       {1006, "建筑面积:", PropertyForm::Kind::Number, "buildingArea", "", 0},
                       {1007, "使用面积:", PropertyForm::Kind::Number, "usableArea", "", 0},
                       {1110, "朝        向:", PropertyForm::Kind::List, "orientation", "Orientation", 0},
                       {1009, "价         格:", PropertyForm::Kind::Number, "price", "", 0},
                       {1111, "是", PropertyForm::Kind::Radio, "", "真实房型:", 0},
                       {1112, "否", PropertyForm::Kind::Radio, "", "", 0},
                       {1014, "详细说明:", PropertyForm::Kind::Details, "details", "", 0},
                   },
                   1, 2, parent)
{
}
