/*
 * Shows a frameless floating tool bar over its parent window and turns button presses into bus
 * messages. The constructor sets panel mode 3, which builds the buttons once. After that, every
 * click goes through OnCommand: the model presses the command, the button pictures are redrawn
 * from the model, and the resulting message is sent. Once started, a 100 ms timer runs
 * autoHideStep. It parks the bar at a near edge of the parent when the cursor leaves it and slides
 * it back when the cursor returns. placement and placeAt convert between the parent's coordinates
 * and the global coordinates a top-level Tool window is moved in.
 */
#include "app/ui/CMuneDlg.h"

#include "bus/MessageData.h"
#include "bus/MessageService.h"
#include "app/ui/CMyBitmapButton.h"
#include "platform/win/MessageBox.h"

#include <QCursor>
#include <cstdio>
#include <QThread>
#include <QTimer>

CMuneDlg::CMuneDlg(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName("CMuneDlg");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(236, 236, 236));
    setPalette(p);
    resize(330, 77); // 220 x 47 dialog units
    OnInitDialog();
}

CMuneDlg::~CMuneDlg() = default;

QRect CMuneDlg::placement() const
{
    const QRect onScreen = geometry();
    if (!parentWidget())
        return onScreen;
    // geometry() of a top-level window is in screen coordinates, so the corner is mapped into the
    // parent's coordinates and the size is kept.
    return QRect(parentWidget()->mapFromGlobal(onScreen.topLeft()), onScreen.size());
}

void CMuneDlg::place(const QRect& rect)
{
    resize(rect.size());
    placeAt(rect.topLeft());
}

void CMuneDlg::placeAt(const QPoint& topLeft)
{
    move(parentWidget() ? parentWidget()->mapToGlobal(topLeft) : topLeft);
}

void CMuneDlg::OnInitDialog()
{
    setPanelMode(3);
}

CMyBitmapButton* CMuneDlg::button(int number) const
{
    // Buttons are numbered from 1; numbers outside 1..kButtons give nullptr, which lets callers
    // loop past the last button safely.
    if (number < 1 || number > ToolBarModel::kButtons)
        return nullptr;
    return buttons_[static_cast<std::size_t>(number - 1)];
}

void CMuneDlg::setPanelMode(int mode)
{
    model_.setPanelMode(mode);
    buildButtons();
}

void CMuneDlg::buildButtons()
{
    // setPanelMode may run again after construction; the flag keeps the buttons from being created
    // a second time.
    if (built_)
        return;
    built_ = true;
    // A missing tips file is reported, but the buttons are still built with whatever tip text
    // tips_ returns.
    if (!tips_.load("tips.dat"))
        win::messageBox(kTipsMissingText);
    for (int n = 1; n <= ToolBarModel::kButtons; ++n) {
        auto* b = new CMyBitmapButton(this);
        const int id = ToolBarModel::commandId(n);
        // Naming the button by its command id lets it be found by that id later.
        b->setObjectName(QString::number(id));
        const ToolBarModel::Rect r = ToolBarModel::geometry(n);
        // The model gives right and bottom edges, so width and height are their differences; for
        // example, left 10 and right 42 give a 32-pixel-wide button.
        b->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
        b->setTipText(tips_.tip(n - 1));
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        b->show();
        buttons_[static_cast<std::size_t>(n - 1)] = b;
    }
    setCurrentButton(1);
}

void CMuneDlg::setCurrentButton(int n)
{
    model_.setCurrentButton(n);
    for (int number = 1; number <= ToolBarModel::kShowButton; ++number) {
        // Only buttons 1 to 16 are checked here, and the check only prints a line; the pictures
        // are loaded either way.
        if (number <= 16 && !model_.drawnUsable(number))
            std::printf("Unable:%d\n", number);
        const ToolBarModel::Pictures p = model_.pictures(number);
        // The loop runs to kShowButton, and button() yields nullptr for any number it does not
        // hold, so those numbers are skipped.
        if (CMyBitmapButton* b = button(number))
            b->loadBitmaps(p.normal, p.pressed, p.focus);
    }
    update();
}

void CMuneDlg::OnCommand(int id)
{
    if (!model_.isEnabled(id))
        return;
    // The hook runs only for enabled commands and before press, so the scene leaves its drag modes
    // before the model changes.
    if (beforeCommand_)
        beforeCommand_();
    const int message = model_.press(id);
    // press() has moved the drawing state; redraw the buttons from it.
    setCurrentButton(model_.currentButton());
    MessageService* bus = MessageService::getInstance();
    if (!bus)
        return;
    // A positive message goes out with the same value in both fields; any other result sends an
    // empty message.
    if (message > 0)
        bus->sendMessage(std::make_shared<MessageData>(message, message));
    else
        bus->sendMessage(nullptr);
}

void CMuneDlg::startAutoHideTimer()
{
    // Guards against a second timer; the timer is parented to the dialog, so it is deleted with
    // it.
    if (timer_)
        return;
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, [this] { autoHideStep(); });
    timer_->start();
}

bool CMuneDlg::edgePositions(const QRect& bar, int w, int h, QPoint& hiddenAt, QPoint& restoreAt)
{
    const int left = bar.left(), top = bar.top();
    const int right = bar.left() + bar.width(), bottom = bar.top() + bar.height();
    // Edges are tried in the order top, right, left, bottom. For example, a 330-pixel bar with
    // left 670 in a 1000-wide area has right 1000 ≥ 997, so it hides at x 996 and returns to x
    // 673.
    if (top <= 3) {
        // At the top edge the bar moves up by its height less 2. For a 77-high bar that is y −75,
        // which leaves 2 pixels visible for the cursor to hit.
        hiddenAt = QPoint(left, 2 - bar.height());
        restoreAt = QPoint(left, -2);
    } else if (right >= w - 3) {
        hiddenAt = QPoint(w - 4, top);
        restoreAt = QPoint(left + w - right + 3, top);
    } else if (left <= 3) {
        hiddenAt = QPoint(4 - bar.width(), top);
        restoreAt = QPoint(-2, top);
    } else if (bottom >= h - 3) {
        hiddenAt = QPoint(left, h - 4);
        restoreAt = QPoint(left, top + h - bottom + 3);
    } else {
        return false;
    }
    return true;
}

void CMuneDlg::autoHideStep()
{
    if (!autoHide_ || !parentWidget())
        return;
    const QPoint cursor = parentWidget()->mapFromGlobal(QCursor::pos());
    const QRect bar = placement();
    const bool inside = bar.contains(cursor);
    // Hides only on the transition from the cursor inside to outside; a bar that is near no edge
    // stays put.
    if (!inside && !hidden_) {
        QPoint hiddenAt, restoreAt;
        if (!edgePositions(bar, parentWidget()->width(), parentWidget()->height(), hiddenAt, restoreAt))
            return;
        hiddenAt_ = hiddenAt;
        restoreAt_ = restoreAt;
        placeAt(hiddenAt_);
        hidden_ = true;
    } else if (inside && hidden_) {
        for (int i = 1; i <= 9; ++i) {
            // Nine steps at 10 ms each slide the bar back a tenth of the way per step. From y −75
            // to −2 the first step lands at about −68, and repaint is needed because the loop
            // blocks the event loop.
            placeAt(hiddenAt_ + (restoreAt_ - hiddenAt_) * i / 10);
            repaint();
            QThread::msleep(10);
        }
        placeAt(restoreAt_);
        hidden_ = false;
    }
}
