// Owner-drawn controls: the picture button's made copies and looks, the
// coloured menu's gradients and bevels, the resource list's right click and
// drag, the transfer list's progress numbers.
#include <gtest/gtest.h>

#include "platform/win_gui/CButtonST.h"
#include "platform/win_gui/CChooseObject.h"
#include "app/ui/CColorMenu.h"
#include "app/ui/CListCtrlEx.h"
#include "platform/win_gui/CListenerTemp.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

// The pure red pixel is unchanged in both made copies, while the other pixel is greyed or
// darkened; the button then shows the grey copy until the pointer enters.
TEST(CButtonST, MadeCopiesKeepRedAndShowTheFirstPictureWhenHovered)
{
    QImage first(2, 1, QImage::Format_RGB32);
    first.setPixel(0, 0, qRgb(255, 0, 0));
    first.setPixel(1, 0, qRgb(200, 100, 51));
    const QImage grey = CButtonST::madeCopy(first, CButtonST::kGrey);
    const QImage darker = CButtonST::madeCopy(first, CButtonST::kDarker);
    EXPECT_EQ(grey.pixel(0, 0) & 0xffffff, 0xff0000u);
    // The expected grey is the weighted sum 59.8 + 58.7 + 5.814 = 124.314, truncated to 124 for
    // all three channels.
    const int g = static_cast<int>(0.299 * 200 + 0.587 * 100 + 0.114 * 51);
    EXPECT_EQ(QColor(grey.pixel(1, 0)), QColor(g, g, g));
    EXPECT_EQ(QColor(darker.pixel(1, 0)), QColor(150, 75, 39));
    EXPECT_EQ(darker.pixel(0, 0) & 0xffffff, 0xff0000u);

    CButtonST button(nullptr);
    EXPECT_EQ(button.setBitmaps(first, CButtonST::kGrey), 0);
    // Not hovered: the grey copy, red transparent.
    EXPECT_EQ(QColor(button.shownPicture().pixel(1, 0)), QColor(g, g, g));
    // In the shown picture the red pixel has alpha 0, so red works as the transparent colour.
    EXPECT_EQ(qAlpha(button.shownPicture().pixel(0, 0)), 0);
    // The enter event is sent straight to the button, so no real pointer or shown window is needed
    // to switch it to hovered.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.hovered());
    EXPECT_EQ(QColor(button.shownPicture().pixel(1, 0)), QColor(200, 100, 51));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.hovered());

    // An empty image is still accepted with result 0 and leaves nothing to show.
    EXPECT_EQ(button.setBitmaps(QImage(), CButtonST::kGrey), 0);
    EXPECT_TRUE(button.shownPicture().isNull());
}

TEST(CColorMenu, GradientStripsAndBevelColours)
{
    const QColor a(180, 120, 180), b(0, 255, 0);
    // The expected 180 strips equals the red and blue differences between the two colours (180 to
    // 0); green differs by only 135.
    EXPECT_EQ(CColorMenu::gradientStrips(a, b), 180);
    EXPECT_EQ(CColorMenu::gradientStrip(a, b, 0, 180), a);
    // Strip 90 of 180 is halfway: red 180 to 90, green 120 + 135 / 2 = 187.5 truncated to 187.
    EXPECT_EQ(CColorMenu::gradientStrip(a, b, 90, 180), QColor(90, 187, 90));
    EXPECT_EQ(CColorMenu::gradientStrips(a, a), 0);
    // The expected light bevel lies halfway to white, for example 180 + 75 / 2 = 217.5 to 217, and
    // the dark bevel halves each channel; white and black stay as they are.
    EXPECT_EQ(CColorMenu::bevelLight(QColor(180, 200, 250)), QColor(217, 227, 252));
    EXPECT_EQ(CColorMenu::bevelDark(QColor(180, 200, 250)), QColor(90, 100, 125));
    EXPECT_EQ(CColorMenu::bevelLight(Qt::white), QColor(Qt::white));
    EXPECT_EQ(CColorMenu::bevelDark(Qt::black), QColor(Qt::black));

    // A normal command item starts with its gradient's first colour at the left.
    QImage image(120, 25, QImage::Format_RGB32);
    QPainter painter(&image);
    CColorMenu::drawItem(painter, image.rect(), "x", CColorMenu::CommandItem, CColorMenu::Look::Normal);
    // The separator is drawn after the item over the same top-left corner, so pixel (2, 2) takes
    // the separator's grey.
    CColorMenu::drawItem(painter, QRect(0, 0, 10, 5), "", CColorMenu::CommandItem, CColorMenu::Look::Separator);
    painter.end();
    EXPECT_EQ(QColor(image.pixel(0, 20)), a);
    // The last column, 119 of 120, maps to strip 119 * 180 / 120 = 178.
    EXPECT_EQ(QColor(image.pixel(119, 20)), CColorMenu::gradientStrip(a, b, 119 * 180 / 120, 180));
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(230, 230, 230));
}

TEST(CColorMenu, LoadsTheMenuResource)
{
    CColorMenu menu(1);
    QWidget owner;
    MenuResource resource{"", 129, {{"文件", 0, {{"打印屏幕", 32848, {}}, {"", 2048, {}}, {"退出", 57665, {}}}}}};
    ASSERT_TRUE(menu.loadMenu(resource, &owner));
    ASSERT_NE(menu.menuBar(), nullptr);
    // Each action is found by its command number as the object name.
    EXPECT_NE(menu.menuBar()->findChild<QAction*>("32848"), nullptr);
    // An empty resource makes the load fail.
    EXPECT_FALSE(CColorMenu(2).loadMenu(MenuResource{}, &owner));
}

namespace {

// Keeps every code in the order the list reports it, so the test can compare the whole sequence.
struct Listener : CListenerTemp
{
    void onListen(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

} // namespace

TEST(CChooseObject, RightClickTellsTheListenerWhetherAnItemWasHit)
{
    CChooseObject list(nullptr);
    list.resize(300, 300);
    list.addItem("椅子");
    list.show();
    Listener listener;
    list.setListener(&listener);
    const QPoint onItem = list.visualItemRect(list.item(0)).center();
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, onItem);
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, QPoint(290, 290));
    // Code 1 comes from the click on the item and code 2 from the click on empty space at (290,
    // 290).
    EXPECT_EQ(listener.codes, (std::vector<int>{1, 2}));
    // The miss leaves the last right-clicked row at 0.
    EXPECT_EQ(list.lastRightClicked(), 0);

    // A drag starts on an item and ends when the mouse moves with no button held.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, onItem);
    EXPECT_TRUE(list.dragging());
    EXPECT_EQ(list.draggedItem(), 0);
    // The move carries no held button, and that alone ends the drag before any release.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
    EXPECT_FALSE(list.dragging());
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, onItem);
    // The later release still clears the dragged row to -1.
    EXPECT_EQ(list.draggedItem(), -1);
}

TEST(CListCtrlEx, ProgressIsTheThirdColumnsWholeNumber)
{
    struct Case
    {
        const char* text;
        int progress;
    } cases[] = {{"42", 42}, {"99.9", 99}, {" 7 ", 7}, {"abc", 0}, {"250", 100}, {"-3", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CListCtrlEx::progressOf(c.text), c.progress) << c.text;
}
