/*
 * A list widget in icon mode whose items are dragged out by hand. A left press on an item sets a
 * dragging flag and row for the owner to read, and later moves and releases keep or end that
 * state. A right press records the hit row and reports 1 or 2 to the listener. A custom delegate
 * replaces the selection highlight with red or blue text.
 */
#include "platform/win_gui/CChooseObject.h"

#include "platform/win_gui/CListenerTemp.h"

#include <QApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Red for selected or focused items, blue for the others; no highlight fill.
class ChooseDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        const bool marked = o.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        // Clearing these state bits stops the base delegate from painting a highlight background,
        // so the colour alone marks the item.
        o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        const QColor colour = marked ? QColor(255, 0, 0) : QColor(0, 0, 255);
        o.palette.setColor(QPalette::Text, colour);
        o.palette.setColor(QPalette::WindowText, colour);
        QStyledItemDelegate::paint(painter, o, index);
    }
};

} // namespace

CChooseObject::CChooseObject(QWidget* parent) : QListWidget(parent)
{
    setObjectName("CChooseObject");
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    // Qt's own drag is off; the flags below track dragging instead.
    setDragEnabled(false);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new ChooseDelegate(this));
}

CChooseObject::~CChooseObject()
{
    listener_ = nullptr;
}

const QCursor& CChooseObject::dragCursor()
{
    static const QCursor cursor = [] {
        // The path is relative, so it resolves against the current working folder. The hotspot is
        // the image's centre.
        QImageReader reader("res/rotate1.cur");
        QImage image = reader.read();
        if (image.isNull())
            return QCursor(Qt::DragMoveCursor);
        return QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2);
    }();
    return cursor;
}

int CChooseObject::hitItem(const QPoint& at) const
{
    QListWidgetItem* item = itemAt(at);
    return item ? row(item) : -1;
}

void CChooseObject::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so selection and the current item are updated before the drag
    // starts.
    QListWidget::mousePressEvent(event);
    const int hit = hitItem(event->position().toPoint());
    if (event->button() == Qt::LeftButton && hit >= 0) {
        dragging_ = true;
        dragged_ = hit;
        viewport()->setCursor(dragCursor());
    } else if (event->button() == Qt::RightButton) {
        // A miss keeps the previously recorded right-clicked row.
        if (hit >= 0)
            rightClicked_ = hit;
        if (listener_)
            listener_->onListen(hit >= 0 ? 1 : 2);
    }
}

void CChooseObject::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    if (!dragging_)
        return;
    if (event->buttons() == Qt::LeftButton) {
        viewport()->setCursor(dragCursor());
    } else if (event->buttons() == Qt::NoButton) {
        dragging_ = false;
        viewport()->setCursor(Qt::ArrowCursor);
    }
}

void CChooseObject::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        // Only the left button ends a drag; the row is reset before the base handler runs.
        dragged_ = -1;
    }
    QListWidget::mouseReleaseEvent(event);
}
