#pragma once

#include <QCursor>
#include <QListWidget>

class CListenerTemp;

// The library panel's resource list: items are dragged out of it into the
// views (the owner polls the dragging flag), and a right click tells the
// listener whether an item was hit. Selected or focused items are drawn red,
// the others blue.
class CChooseObject : public QListWidget
{
public:
    explicit CChooseObject(QWidget* parent);
    ~CChooseObject() override;

    // The listener stays its owner's; the list forgets it when destroyed.
    void setListener(CListenerTemp* listener) { listener_ = listener; }

    bool dragging() const { return dragging_; }
    void clearDragging() { dragging_ = false; }
    int draggedItem() const { return dragged_; }
    // The dragged item moved to another row (the owner refilled the list).
    void setDraggedItem(int row) { dragged_ = row; }
    int lastRightClicked() const { return rightClicked_; }

    // The drag cursor, "res/rotate1.cur", loaded once.
    static const QCursor& dragCursor();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int hitItem(const QPoint& at) const;

    CListenerTemp* listener_ = nullptr;
    bool dragging_ = false;
    int dragged_ = -1;
    int rightClicked_ = -1;
};
