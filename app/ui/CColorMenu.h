#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class QPainter;
class QStyle;
class QWidget;

// A menu resource: items with their command ids (2048 for a separator) and
// sub-menus.
struct MenuResource
{
    QString text;
    int id = 0;
    std::vector<MenuResource> children; // non-empty: the item opens a sub-menu
    bool checkable = false;
};

// An owner-drawn, coloured copy of a menu resource. Command items and items
// that open a sub-menu each have their own colours; selected, checked and
// grayed items are drawn raised or sunken with a 3-pixel bevel.
class CColorMenu
{
public:
    enum Kind { CommandItem = 1, SubMenuItem = 2 };
    enum class Look { Normal, Selected, Checked, Grayed, Separator };
    static constexpr int kSeparatorId = 2048;

    struct Scheme
    {
        QColor normalStart, normalEnd, normalText;
        QColor selectedStart, selectedEnd, selectedText;
    };
    static const Scheme& scheme(Kind kind);

    // 1 makes a menu bar, 2 a popup menu.
    explicit CColorMenu(int flags);
    ~CColorMenu();

    // Rebuilds the menu from the resource as owner-drawn items under
    // `parent`; returns whether the resource held anything to attach.
    bool loadMenu(const MenuResource& resource, QWidget* parent);
    QMenuBar* menuBar() const { return bar_; }
    QMenu* popup() const { return popup_; }

    // A gradient of n strips (n = the largest channel difference): strip i
    // has the start value plus i/n of the difference, fractions dropped.
    static int gradientStrips(const QColor& start, const QColor& end);
    static QColor gradientStrip(const QColor& start, const QColor& end, int i, int n);
    static void fillGradient(QPainter& painter, const QRect& rect, const QColor& start, const QColor& end,
                             bool vertical);
    // Bevel colours: halfway to white and halfway to black, fractions dropped.
    static QColor bevelLight(const QColor& c);
    static QColor bevelDark(const QColor& c);
    // Draws one item as its look and kind prescribe.
    static void drawItem(QPainter& painter, const QRect& rect, const QString& text, Kind kind, Look look);

private:
    int flags_;
    QMenuBar* bar_ = nullptr;
    QMenu* popup_ = nullptr;
    std::unique_ptr<QStyle> style_;
};
