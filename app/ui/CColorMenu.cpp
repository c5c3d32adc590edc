/*
 * Builds Qt menu bars and popups from a MenuResource tree and paints their items through one proxy
 * style. fillMenu creates the menus recursively and gives each one that style. The style sorts
 * every menu and bar item into a Look and a Kind, then hands the painting to CColorMenu::drawItem.
 * drawItem combines the colour schemes, integer-step gradients and bevel helpers to draw each
 * item. Other controls and other size queries fall through to the Fusion style.
 */
#include "app/ui/CColorMenu.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPolygon>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <cstdlib>

namespace {

const QColor kGrayedFill(180, 180, 180);
const QColor kGrayedText(50, 50, 50);
const QColor kSeparatorFill(230, 230, 230);
constexpr int kBevel = 3;

// Paints menu items (bar and popups) the coloured way.
class ColorMenuStyle : public QProxyStyle
{
public:
    ColorMenuStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Only menu items and menu-bar items are drawn here. Anything else, or an option that is
        // not a menu-item option, goes to the Fusion base.
        if (!item || (element != CE_MenuItem && element != CE_MenuBarItem)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        CColorMenu::Look look = CColorMenu::Look::Normal;
        // The first matching test decides the look. A disabled checked item is drawn Grayed, and a
        // checked item that is hovered stays Checked.
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            look = CColorMenu::Look::Separator;
        else if (!(item->state & State_Enabled))
            look = CColorMenu::Look::Grayed;
        else if (item->checked)
            look = CColorMenu::Look::Checked;
        else if (item->state & (State_Selected | State_Sunken))
            look = CColorMenu::Look::Selected;
        // Menu-bar entries always use the sub-menu colours, as do popup items that open a
        // sub-menu.
        const bool opensMenu = element == CE_MenuBarItem || item->menuItemType == QStyleOptionMenuItem::SubMenu;
        QString text = item->text;
        // Text after the first tab is dropped and every '&' is removed before drawing.
        text = text.left(text.indexOf('\t') < 0 ? text.size() : text.indexOf('\t'));
        text.remove('&');
        CColorMenu::drawItem(*painter, item->rect, text,
                             opensMenu ? CColorMenu::SubMenuItem : CColorMenu::CommandItem, look);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Separators are 120×5. Popup items are the text width plus 24, at least 120 wide and 25
        // high. Bar items are the text width plus 16 by 25.
        if (type == CT_MenuItem && item) {
            if (item->menuItemType == QStyleOptionMenuItem::Separator)
                return QSize(120, 5);
            const int w = item->fontMetrics.horizontalAdvance(item->text) + 24;
            return QSize(std::max(w, 120), 25);
        }
        if (type == CT_MenuBarItem && item)
            return QSize(item->fontMetrics.horizontalAdvance(item->text) + 16, 25);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

void fillMenu(QMenu* menu, const std::vector<MenuResource>& items, QStyle* style)
{
    menu->setStyle(style);
    for (const MenuResource& r : items) {
        QString text = r.text;
        // Tabs become eight spaces, so the tab cut in drawControl never applies to items built
        // here.
        text.replace('\t', QString(8, ' '));
        // The separator id is tested first, so an item with that id becomes a separator even if it
        // has children.
        if (r.id == CColorMenu::kSeparatorId) {
            menu->addSeparator();
        } else if (!r.children.empty()) {
            QMenu* sub = menu->addMenu(text);
            fillMenu(sub, r.children, style);
        } else {
            QAction* a = menu->addAction(text);
            a->setData(r.id);
            a->setObjectName(QString::number(r.id));
            a->setCheckable(r.checkable);
        }
    }
}

} // namespace

const CColorMenu::Scheme& CColorMenu::scheme(Kind kind)
{
    static const Scheme command{QColor(180, 120, 180), QColor(0, 255, 0),    QColor(0, 0, 255),
                                QColor(180, 200, 250), QColor(80, 100, 180), QColor(0, 0, 0)};
    static const Scheme subMenu{QColor(0, 0, 0),    QColor(210, 55, 50),   QColor(255, 255, 255),
                                QColor(50, 50, 50), QColor(180, 200, 250), QColor(255, 255, 0)};
    // Any kind other than SubMenuItem gets the command colours.
    return kind == SubMenuItem ? subMenu : command;
}

CColorMenu::CColorMenu(int flags) : flags_(flags), style_(std::make_unique<ColorMenuStyle>()) {}

CColorMenu::~CColorMenu() = default;

bool CColorMenu::loadMenu(const MenuResource& resource, QWidget* parent)
{
    // An empty resource builds nothing and returns false.
    if (resource.children.empty())
        return false;
    // Only 1 builds a menu bar; any other value builds a popup. Either way every menu shares the
    // one style owned here.
    if (flags_ == 1) {
        bar_ = new QMenuBar(parent);
        bar_->setObjectName("menu129");
        bar_->setStyle(style_.get());
        for (const MenuResource& top : resource.children) {
            QMenu* menu = bar_->addMenu(top.text);
            fillMenu(menu, top.children, style_.get());
        }
    } else {
        popup_ = new QMenu(parent);
        fillMenu(popup_, resource.children, style_.get());
    }
    return true;
}

int CColorMenu::gradientStrips(const QColor& a, const QColor& b)
{
    // Example with the command scheme's normal colours (180,120,180) to (0,255,0): the differences
    // are 180, 135 and 180, so there are 180 strips.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

QColor CColorMenu::gradientStrip(const QColor& a, const QColor& b, int i, int n)
{
    if (n <= 0)
        return a;
    // Division truncates toward zero. For red 180 to 0 at strip 90 of 180 this gives 180 +
    // (-180·90)/180 = 90, and a difference of -10 at i=1, n=3 adds -3.
    return QColor(a.red() + (b.red() - a.red()) * i / n, a.green() + (b.green() - a.green()) * i / n,
                  a.blue() + (b.blue() - a.blue()) * i / n);
}

void CColorMenu::fillGradient(QPainter& painter, const QRect& rect, const QColor& a, const QColor& b, bool vertical)
{
    const int n = gradientStrips(a, b);
    // Equal colours need no strips, so the rectangle is filled solid.
    if (n == 0) {
        painter.fillRect(rect, a);
        return;
    }
    // Each pixel line takes the colour of the strip it falls in.
    const int span = vertical ? rect.height() : rect.width();
    for (int x = 0; x < span; ++x) {
        const QColor c = gradientStrip(a, b, static_cast<int>(static_cast<long long>(x) * n / span), n);
        if (vertical)
            painter.fillRect(QRect(rect.left(), rect.top() + x, rect.width(), 1), c);
        else
            painter.fillRect(QRect(rect.left() + x, rect.top(), 1, rect.height()), c);
    }
}

QColor CColorMenu::bevelLight(const QColor& c)
{
    // Example: (180,200,250) becomes (217,227,252).
    return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
}

QColor CColorMenu::bevelDark(const QColor& c)
{
    // Example: (180,200,250) becomes (90,100,125).
    return QColor(c.red() / 2, c.green() / 2, c.blue() / 2);
}

void CColorMenu::drawItem(QPainter& painter, const QRect& rect, const QString& text, Kind kind, Look look)
{
    const Scheme& s = scheme(kind);
    if (look == Look::Separator) {
        painter.fillRect(rect, kSeparatorFill);
        return;
    }
    QColor start = s.normalStart, end = s.normalEnd, textColour = s.normalText;
    bool raised = false, sunken = false;
    // Grayed is a flat sunken gray with dark text. Checked is sunken and Selected is raised, both
    // in the scheme's selected colours. Normal keeps the normal colours with no bevel.
    switch (look) {
    case Look::Grayed: start = end = kGrayedFill; textColour = kGrayedText; sunken = true; break;
    case Look::Checked: start = s.selectedStart; end = s.selectedEnd; textColour = s.selectedText; sunken = true; break;
    case Look::Selected: start = s.selectedStart; end = s.selectedEnd; textColour = s.selectedText; raised = true; break;
    default: break;
    }
    if (raised || sunken) {
        const QColor light = bevelLight(start), dark = bevelDark(start);
        // Raised puts the light colour top and left and the dark colour bottom and right; sunken
        // swaps them. Both colours derive from the fill's start colour.
        const QColor topLeft = raised ? light : dark, bottomRight = raised ? dark : light;
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), kBevel), topLeft);
        painter.fillRect(QRect(rect.left(), rect.top(), kBevel, rect.height()), topLeft);
        painter.fillRect(QRect(rect.right() - kBevel + 1, rect.top(), kBevel, rect.height()), bottomRight);
        painter.fillRect(QRect(rect.left(), rect.bottom() - kBevel + 1, rect.width(), kBevel), bottomRight);
        // Mitre the bottom-left and top-right corners.
        painter.setPen(Qt::NoPen);
        painter.setBrush(bottomRight);
        painter.drawPolygon(QPolygon({QPoint(rect.left(), rect.bottom() + 1),
                                      QPoint(rect.left() + kBevel, rect.bottom() + 1 - kBevel),
                                      QPoint(rect.left() + kBevel, rect.bottom() + 1)}));
        painter.drawPolygon(QPolygon({QPoint(rect.right() + 1, rect.top()),
                                      QPoint(rect.right() + 1 - kBevel, rect.top() + kBevel),
                                      QPoint(rect.right() + 1, rect.top() + kBevel)}));
        // Inside the bevel the gradient runs vertically only for Selected. Checked and Grayed
        // items, and all unbevelled items, run horizontally.
        fillGradient(painter, rect.adjusted(kBevel, kBevel, -kBevel, -kBevel), start, end, look == Look::Selected);
    } else {
        fillGradient(painter, rect, start, end, false);
    }
    painter.setPen(textColour);
    // The text is inset 4 pixels from the left and centred horizontally. Raised and Normal items
    // put it 4 pixels below the top; Grayed and Checked items centre it vertically.
    QRect textRect = rect.adjusted(4, raised || look == Look::Normal ? 4 : 0, 0, 0);
    painter.drawText(textRect, Qt::AlignHCenter | (raised || look == Look::Normal ? Qt::AlignTop : Qt::AlignVCenter),
                     text);
    if (look == Look::Checked) {
        // The check mark in the square at the left end, inset by 30 %.
        const int side = rect.height();
        // For a 25-pixel row the inset is 7, giving an 11×11 box 7 pixels in from the left and
        // top. The mark runs from the box's top right down to its bottom centre and up to 2 pixels
        // inside its top left.
        const int inset = side * 3 / 10;
        QRect box(rect.left() + inset, rect.top() + inset, side - 2 * inset, side - 2 * inset);
        QPen pen(Qt::black, 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygon({box.topRight(), QPoint(box.center().x(), box.bottom()),
                                       box.topLeft() + QPoint(2, 2)}));
    }
}
