#pragma once

#include "app/ToolBarModel.h"
#include "app/ToolTips.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <functional>

class CMyBitmapButton;
class QTimer;

// The tool bar (dialog 132): a row of picture buttons that send bus messages
// (their command ids) for the modes of the program, and a show/hide button for
// the full-screen layout, where the tool bar hides at a window edge.
// A floating window owned by its parent (the frame's client area), never
// taking the keyboard: a child widget would lie under the 3D view's native
// window wherever the two overlap, as in the full-screen layout.
class CMuneDlg : public QWidget
{
public:
    static constexpr const char* kTipsMissingText = "操作提示文件不能打开！";

    explicit CMuneDlg(QWidget* parent);
    ~CMuneDlg() override;

    // Its rectangle in the parent's coordinates (the screen's without one).
    QRect placement() const;
    void place(const QRect& rect);
    void placeAt(const QPoint& topLeft);

    // Mode 2 plan, 3 3D, 4 web; builds the buttons the first time.
    void setPanelMode(int mode);
    int panelMode() const { return model_.panelMode(); }
    void setCurrentButton(int n);
    // A press of the button with this command id.
    void OnCommand(int commandId);

    // Runs before an enabled button is handled: the scene's drag modes are
    // switched off (set by the frame once the scene exists).
    void setBeforeCommandHook(std::function<void()> hook) { beforeCommand_ = std::move(hook); }

    // Auto-hide at the edges of the parent (the frame's client area).
    void setAutoHide(bool on) { autoHide_ = on; }
    bool autoHide() const { return autoHide_; }
    // Starts the 100 ms auto-hide timer the first time.
    void startAutoHideTimer();
    void autoHideStep();
    bool hidden() const { return hidden_; }

    // The edge rule: for the tool bar's rectangle in an area of w x h, the
    // hidden and the restore position of the first edge within 3 pixels
    // (top, right, left, bottom); false when it is near none.
    static bool edgePositions(const QRect& bar, int w, int h, QPoint& hiddenAt, QPoint& restoreAt);

    const ToolBarModel& model() const { return model_; }
    CMyBitmapButton* button(int number) const;

private:
    void buildButtons();
    void OnInitDialog();

    ToolBarModel model_;
    ToolTips tips_;
    std::array<CMyBitmapButton*, ToolBarModel::kButtons> buttons_{};
    bool built_ = false;
    bool autoHide_ = false;
    bool hidden_ = false;
    QPoint hiddenAt_, restoreAt_;
    QTimer* timer_ = nullptr;
    std::function<void()> beforeCommand_;
};
