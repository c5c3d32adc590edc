/*
 * Holds the tool bar's state apart from its widgets. Static tables map button numbers 1 to 20 to
 * command ids, picture names and rectangles. setPanelMode fills the command table that isEnabled
 * and press consult. press maps an enabled id back to its button, updates the current button and
 * the show flag, and returns the message to send. pictures() then combines those with the drawing
 * state, so the widgets can redraw from it.
 */
#include "app/ToolBarModel.h"

#include "bus/MessageIds.h"

#include <cstdio>
#include <vector>

namespace {

// Indexed by button - 1 for buttons 1 to 17; buttons 18 to 20 have no entry.
const char* const kPictureNames[] = {
    "绘制房型", "生成房间", "删除家具", "打印屏幕", "移动家具", "旋转家具", "调节高度", "漫游场景", "俯视场景",
    "自由视角", "平视场景", "产品库",   "撤销",     "恢复",     "样板间",   "搜索",     "显示",
};

} // namespace

int ToolBarModel::commandId(int button)
{
    if (button < 1 || button > kButtons)
        return 0;
    // Ids jump by three after button 12: 1 gives 10020, 12 gives 10031, 13 gives 10035 and 20
    // gives 10042. No button has 10032 to 10034.
    return button <= 12 ? 10019 + button : 10022 + button;
}

int ToolBarModel::buttonOf(int id)
{
    // A linear search over commandId, so it stays consistent with that mapping.
    for (int n = 1; n <= kButtons; ++n)
        if (commandId(n) == id)
            return n;
    return 0;
}

std::string ToolBarModel::pictureName(int button)
{
    if (button < 1 || button > kShowButton)
        return std::string();
    return kPictureNames[button - 1];
}

ToolBarModel::Rect ToolBarModel::geometry(int n)
{
    int left = 0, width = 0;
    if (n >= 1 && n <= 12) {
        // Each group adds a 4 px gap. Button 5 is in group 1, so left = 252 + 4 + 2 = 258 and
        // right = 321. Button 13 gives 54 + 693 + 24 + 2 = 773.
        int g = n <= 4 ? 0 : n <= 7 ? 1 : n <= 11 ? 2 : 3;
        width = 63;
        left = 63 * (n - 1) + 4 * g + 2;
    } else if (n >= 13 && n <= 16) {
        int g = n <= 14 ? 6 : 7;
        width = 54;
        left = 54 * (n - 12) + 693 + 4 * g + 2;
    } else if (n >= 17 && n <= 20) {
        // The narrow buttons share one fixed offset. Button 18 gives 324 + 693 + 34 = 1051, so it
        // spans 1051 to 1076.
        width = 25;
        left = 54 * (n - 12) + 693 + 32 + 2;
    }
    // Any n outside 1 to 20 gives a zero-width rectangle at left 0. Every rectangle spans rows 1
    // to 65.
    return Rect{left, 1, left + width, 65};
}

void ToolBarModel::setPanelMode(int mode)
{
    // Clearing first means an unknown mode leaves an empty table, so isEnabled is false for every
    // id.
    commands_.clear();
    std::vector<int> enabled;
    switch (mode) {
    case 2:
        enabled = {MSG_TOOL_BUILD_ROOMS, MSG_TOOL_PRINT_SCREEN, MSG_TOOL_PRODUCT_LIBRARY,
                   MSG_TOOL_UNDO,        MSG_TOOL_REDO,         MSG_TOOL_FULL_SCREEN};
        break;
    case 3:
        enabled = {MSG_TOOL_DRAW_PLAN,       MSG_TOOL_DELETE_FURNITURE, MSG_TOOL_PRINT_SCREEN,
                   MSG_TOOL_MOVE_FURNITURE,  MSG_TOOL_ROTATE_FURNITURE, MSG_TOOL_ADJUST_HEIGHT,
                   MSG_TOOL_ROAM_VIEW,       MSG_TOOL_TOP_VIEW,         MSG_TOOL_FREE_VIEW,
                   MSG_TOOL_PRODUCT_LIBRARY, MSG_TOOL_FULL_SCREEN};
        break;
    case 4:
        enabled = {MSG_TOOL_DRAW_PLAN, MSG_TOOL_BUILD_ROOMS, MSG_TOOL_FULL_SCREEN};
        break;
    default:
        return;
    }
    // Every button id gets an entry set to off; then the mode's list switches its own ids on.
    for (int n = 1; n <= kButtons; ++n)
        commands_[commandId(n)] = false;
    for (int id : enabled)
        commands_[id] = true;
    panelMode_ = mode;
}

bool ToolBarModel::isEnabled(int id) const
{
    auto it = commands_.find(id);
    return it != commands_.end() && it->second;
}

void ToolBarModel::setCurrentButton(int n)
{
    std::printf("\nnCur:%d\n", n);
    switch (n) {
    case 0: usable_ = {2, 4, 12, 13, 14}; break;
    case 1: usable_ = {1, 3, 4, 5, 6, 7, 8, 9, 10, 12}; break;
    case 11:
    case -1: usable_ = {1, 2}; break;
    default: break;
    }
    current_ = n;
}

ToolBarModel::Pictures ToolBarModel::pictures(int button) const
{
    if (button == kShowButton) {
        if (show_)
            return {"显示-2.BMP", "显示-2.BMP", "显示-2.BMP"};
        return {"显示-1.BMP", "显示-2.BMP", "显示-2.BMP"};
    }
    if (button < 1 || button > 16)
        return {};
    const std::string p = pictureName(button);
    if (!drawnUsable(button))
        return {p + "-3.BMP", p + "-3.BMP", p + "-3.BMP"};
    // current_ is a 0-based index, so setCurrentButton(4) draws button 5 with its "-2" picture.
    return {p + (button - 1 == current_ ? "-2.BMP" : "-1.BMP"), p + "-2.BMP", p + "-2.BMP"};
}

int ToolBarModel::press(int id)
{
    if (!isEnabled(id))
        return -1;
    const int n = buttonOf(id);
    // The message is chosen from show_ before it flips. The first press sends MSG_TOOL_FULL_SCREEN
    // and the next sends MSG_TOOL_NORMAL_LAYOUT.
    if (id == MSG_TOOL_FULL_SCREEN) {
        setCurrentButton(16);
        const int message = show_ ? MSG_TOOL_NORMAL_LAYOUT : MSG_TOOL_FULL_SCREEN;
        show_ = !show_;
        setCurrentButton(19);
        return message;
    }
    // n - 1 keeps current_ on the same 0-based scale that pictures() compares against.
    setCurrentButton(n - 1);
    // These are the ids of buttons 15 and 16.
    if (id == 10037 || id == 10038)
        return 0;
    return id;
}
