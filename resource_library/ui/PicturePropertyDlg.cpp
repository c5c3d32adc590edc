/*
 * Builds the picture property form by giving PropertyForm the dialog id, the title and the field
 * table, with 1 and 2 as the OK and Cancel ids.
 */
#include "resource_library/ui/PicturePropertyDlg.h"

PicturePropertyDlg::PicturePropertyDlg(QWidget* parent)
    : PropertyForm(IDD, QStringLiteral("属性设置"),
                   {
                       {1005, "名        称:", PropertyForm::Kind::Name, "name", "", 0},
                       {1105, "上市时间:", PropertyForm::Kind::Date, "launchDate", "", 0},
                       {1106, "产品所在地:", PropertyForm::Kind::Location, "location1", "", 1},
                       {1107, "", PropertyForm::Kind::Location, "location2", "", 2},
                       {1108, "", PropertyForm::Kind::Location, "location3", "", 3},
                       {1008, "", PropertyForm::Kind::Text, "locationDetail", "", 0},
                       {1006, "产品品牌:", PropertyForm::Kind::Text, "brand", "", 0},
                       {1007, "产品型号:", PropertyForm::Kind::Text, "modelNumber", "", 0},
                       {1009, "包装说明:", PropertyForm::Kind::Text, "packing", "", 0},
                       {1010, "价        格:", PropertyForm::Kind::Number, "price", "", 0},
                       {1110, "", PropertyForm::Kind::List, "unit", "metrics", 0},
                       {1111, "商品", PropertyForm::Kind::Radio, "", "产品性质:", 0},
                       {1112, "非商品", PropertyForm::Kind::Radio, "", "", 0},
                       {1014, "详细说明:", PropertyForm::Kind::Details, "details", "", 0},
                   },
                   1, 2, parent)
{
}
