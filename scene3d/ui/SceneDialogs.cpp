// The number dialogs of the 3D view.
#include "scene3d/ui/CModelHRotateSetDlg.h"
#include "scene3d/ui/CModelHeightSetDlg.h"
#include "scene3d/ui/CModelRotateSetDlg.h"
#include "scene3d/ui/CModelVRotateSetDlg.h"
#include "scene3d/ui/CSetLightDlg.h"

#include "scene3d/interaction/DialogValues.h"

CModelHeightSetDlg::CModelHeightSetDlg(QWidget* parent)
    : NumberFieldsDlg(parent, "CModelHeightSetDlg", "模型高度设置对话框")
{
    // One field starting at 0; the entered height is kept as typed.
    addField(IDC_HEIGHT, "设置物体高度：（单位：米）", 0);
    finish();
}

CModelHRotateSetDlg::CModelHRotateSetDlg(QWidget* parent)
    : NumberFieldsDlg(parent, "CModelHRotateSetDlg", "家具水平旋转角度设定")
{
    addField(IDC_ANGLE, "旋转角度设置(顺时针方向):", 0);
    finish();
}

void CModelHRotateSetDlg::acceptValues(std::vector<float>& values)
{
    // On OK the angle is replaced by horizontalRotateValue of it, so angle() returns the adjusted
    // number, not the typed one.
    values[0] = interaction::horizontalRotateValue(values[0]);
}

CModelVRotateSetDlg::CModelVRotateSetDlg(QWidget* parent)
    : NumberFieldsDlg(parent, "CModelVRotateSetDlg", "家具垂直旋转角度设定")
{
    addField(IDC_UP, "旋转角度设置(向上):", 0);
    addField(IDC_DOWN, "旋转角度设置(向下):", 0);
    finish();
}

void CModelVRotateSetDlg::acceptValues(std::vector<float>& values)
{
    // Both angles go to verticalRotateValues together and are replaced by its up and down results.
    const interaction::VerticalRotateValues v = interaction::verticalRotateValues(values[0], values[1]);
    values[0] = v.up;
    values[1] = v.down;
}

CModelRotateSetDlg::CModelRotateSetDlg(QWidget* parent) : NumberFieldsDlg(parent, "CModelRotateSetDlg", "设置旋转角度")
{
    // Neither field has a label; the note added below them names the unit.
    addField(IDC_HORIZONTAL, "", 0);
    addField(IDC_VERTICAL, "", 0);
    addNote("单位（度）");
    finish();
}

CSetLightDlg::CSetLightDlg(QWidget* parent) : NumberFieldsDlg(parent, "CSetLightDlg", "Dialog")
{
    // Nine unlabelled fields with ids 1005 to 1013, at indices 0 to 8.
    for (int i = 0; i < 9; ++i)
        addField(IDC_FIRST + i, "", 0);
    finish();
}
