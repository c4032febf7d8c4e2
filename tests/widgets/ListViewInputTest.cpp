/*
 * Exercises the list's input handling. Clicks select the row under the pointer, and keys move the
 * selection like an inverted vertical slider while unused keys pass to the parent. An attached
 * scroll bar follows the selection and takes the wheel, double-clicks report row and column, and
 * focus-in emits listSelected. The binding fixture adds a RemoteMemAPI and a controller factory:
 * once an address is named, a proxy controller made and bank 0 assigned, memory writes move the
 * selection and the list writes its changes back, while an unbound list writes nothing.
 */
#include "ListViewFixture.h"

#include "editor/memory/MemBinding.h"
#include "editor/memory/MemControllerFactory.h"
#include "editor/memory/ParamAddress.h"
#include "editor/memory/RemoteMemAPI.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

// Uses the list's own layout, so clicks follow its margins and spacing; only rows on screen have a
// non-empty rectangle to aim at.
QPoint rowCentre(const CListView* list, int row)
{
    return list->itemRect(row).center();
}

} // namespace

TEST_F(ListViewTest, PressSelectsTheRowUnderThePointer)
{
    list->setRowCount(3);
    list->setMarginWidth(4);
    showFocused();
    struct Case {
        const char* name;
        QPoint pos;
        int selected;
    };
    // Cases run in order on one list, and a click away from every row keeps the previous value. y
    // 16 is in the 2-pixel spacing after row 0 (0–14), x 2 is in the 4-pixel margin, and y 60 is
    // below row 2 (34–48). x 95 is the last pixel inside the right margin.
    const Case cases[] = {
        {"third row", {50, 40}, 2},
        {"between rows", {50, 16}, 2},
        {"first row", {50, 5}, 0},
        {"side margin", {2, 40}, 0},
        {"below the rows", {50, 60}, 0},
        {"second row at its right end", {95, 20}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(list, Qt::LeftButton, {}, c.pos);
        EXPECT_EQ(list->value(), c.selected);
    }
}

TEST_F(ListViewTest, KeysMoveTheSelectionLikeAnInvertedSlider)
{
    list->setRowCount(20);
    list->setPageStep(11);
    showFocused();
    struct Case {
        Qt::Key key;
        int selected;
        bool passedOn;
    };
    // Every case starts from row 5. Up gives 4, Down 6, PageUp 5 − 11 clamped to 0, PageDown 5 +
    // 11 = 16, and Home and End give rows 0 and 19. Left, Right and Return leave the value and
    // reach the KeyRecorder parent.
    const Case cases[] = {
        {Qt::Key_Up, 4, false},       {Qt::Key_Down, 6, false},   {Qt::Key_PageUp, 0, false},
        {Qt::Key_PageDown, 16, false}, {Qt::Key_Home, 0, false},  {Qt::Key_End, 19, false},
        {Qt::Key_Left, 5, true},      {Qt::Key_Right, 5, true},   {Qt::Key_Return, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        list->setValue(5);
        window->keys.clear();
        QTest::keyClick(list, c.key);
        EXPECT_EQ(list->value(), c.selected);
        EXPECT_EQ(window->keys.contains(c.key), c.passedOn);
    }
    list->setValue(19);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->value(), 19) << "the last row stays selected";
}

TEST_F(ListViewTest, ScrollBarFollowsTheSelection)
{
    QScrollBar bar(Qt::Vertical);
    list->setRowCount(20);
    list->setScrollBar(&bar);
    showFocused();
    // 66 pixels fit four 15-pixel rows and three 2-pixel spacings, so the bar pages by 4 and its
    // maximum is 20 − 4 = 16.
    ASSERT_EQ(list->visibleRowCount(), 4);
    EXPECT_EQ(bar.pageStep(), 4);
    EXPECT_EQ(bar.maximum(), 16);

    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(bar.value(), 16);
    EXPECT_EQ(list->firstVisibleRow(), 16);
    // From row 19 with rows 16–19 shown, five Ups select row 14, which is above the view, so the
    // view scrolls just until 14 is the first row shown.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->value(), 14);
    EXPECT_EQ(bar.value(), 14) << "scrolled just enough to show row 14";

    // adjustScroll moves the view the least distance that shows the selection. Row 2, above the
    // shown rows 14–17, goes to the top. Row 10, below the shown rows 2–5, goes to the bottom,
    // giving first row 10 − 4 + 1 = 7.
    list->setValue(2);
    list->adjustScroll();
    EXPECT_EQ(bar.value(), 2);
    list->setValue(10);
    list->adjustScroll();
    EXPECT_EQ(bar.value(), 7) << "row 10 is the last one shown";

    bar.setValue(12);
    EXPECT_EQ(list->firstVisibleRow(), 12) << "the scroll bar moves the rows";
    EXPECT_EQ(list->value(), 10) << "and leaves the selection";

    // 83 = 5 × 15 + 4 × 2 pixels, so the page becomes 5 and the maximum 20 − 5 = 15.
    list->resize(100, 83); // five rows
    EXPECT_EQ(bar.pageStep(), 5);
    EXPECT_EQ(bar.maximum(), 15);
}

TEST_F(ListViewTest, WheelGoesToTheScrollBar)
{
    QScrollBar bar(Qt::Vertical);
    list->setRowCount(20);
    list->setValue(1);
    list->setScrollBar(&bar);
    showFocused();
    bar.setSingleStep(1);
    const int before = bar.value();
    // An angle delta of −120 is one notch rolled toward the user, which scrolls down and so raises
    // the bar's value; the selection is expected to stay at 1.
    QWheelEvent wheel(QPointF(50, 20), list->mapToGlobal(QPointF(50, 20)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
    EXPECT_GT(bar.value(), before);
    EXPECT_EQ(list->firstVisibleRow(), bar.value());
    EXPECT_EQ(list->value(), 1) << "the wheel scrolls, it does not select";
}

TEST_F(ListViewTest, DoubleClickOnTheSelectedRowReportsRowAndColumn)
{
    list->setRowCount(4);
    list->setColumnCount(2);
    list->setColumnWidthHint(QStringLiteral("40"));
    showFocused();
    QSignalSpy spy(list, &CListView::itemDoubleClick);

    // A real double-click: the first click selects, the second reports.
    const QPoint secondColumnOfRow2(60, rowCentre(list, 2).y());
    // The hint 40 gives column 0 x 0–39 and column 1 from 42 after the 2-pixel spacing, so x 60 is
    // column 1. The first click selects row 2, and the double-click then reports row 2 and column
    // 1.
    QTest::mouseClick(list, Qt::LeftButton, {}, secondColumnOfRow2);
    QTest::mouseDClick(list, Qt::LeftButton, {}, secondColumnOfRow2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 1);
    EXPECT_EQ(list->value(), 2);

    // A double-click that arrives on another row only selects it.
    QTest::mouseDClick(list, Qt::LeftButton, {}, QPoint(10, rowCentre(list, 3).y()));
    EXPECT_EQ(list->value(), 3);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(ListViewTest, FocusInAnnouncesTheList)
{
    list->setRowCount(2);
    auto* other = new CListView(window.get());
    other->setGeometry(100, 0, 100, 66);
    window->show();
    QApplication::setActiveWindow(window.get());
    // Another list takes focus first, so focusing list is a real focus-in and listSelected fires
    // once, carrying the list itself.
    other->setFocus();
    QSignalSpy spy(list, &CListView::listSelected);
    list->setFocus();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<CListView*>(), list);
}

TEST_F(ListViewTest, FewerRowsKeepTheSelectionInRange)
{
    list->setRowCount(10);
    list->setItemText(8, QStringLiteral("gone"));
    list->setItemMarked(8, true);
    list->setValue(9);
    // Shrinking to 5 rows clamps the selected 9 to 4. Growing back shows row 8 with empty text and
    // no mark, so the dropped rows' data is not kept.
    list->setRowCount(5);
    EXPECT_EQ(list->value(), 4);
    list->setRowCount(10);
    EXPECT_EQ(list->itemText(8), QString());
    EXPECT_FALSE(list->isItemMarked(8));
}

class ListViewBinding : public ListViewTest {
protected:
    // The bound list leaves the memory when it goes, so it goes first.
    void TearDown() override { window.reset(); }

    // The keyboard's current template number: 0..49.
    const ParamAddress currentTemplate{0, 52, -1, -1};
    // Declared after api, factory is built with api already in place and destroyed before it;
    // TearDown has removed the window before either goes.
    RemoteMemAPI api;
    MemControllerFactory factory{&api};
};

TEST_F(ListViewBinding, SelectionAndMemoryFollowEachOther)
{
    QScrollBar bar(Qt::Vertical);
    list->setRowCount(50);
    list->setScrollBar(&bar);
    // The address is given by property name. After the proxy controller is made and bank 0
    // assigned, the list is bound, spans 0–49 and reads the stored 7.
    list->setProperty("namedAddress", QStringLiteral("currentTemplateNumber"));
    ASSERT_TRUE(api.setParam(currentTemplate, 7L));
    createMemProxyController(&factory, window.get());
    assignBank(window.get(), 0);
    ASSERT_TRUE(list->isBound());
    EXPECT_EQ(list->minimum(), 0);
    EXPECT_EQ(list->maximum(), 49);
    EXPECT_EQ(list->value(), 7);
    showFocused();

    // Four rows are shown, so row 30 coming from memory is scrolled to the bottom: first row 30 −
    // 4 + 1 = 27.
    ASSERT_TRUE(api.setParam(currentTemplate, 30L));
    EXPECT_EQ(list->value(), 30);
    EXPECT_EQ(bar.value(), 27) << "the row from memory is scrolled into view";

    // Rows 27–30 are on screen, so row 28 can be clicked; each new selection, by click or key, is
    // written to the parameter.
    QTest::mouseClick(list, Qt::LeftButton, {}, rowCentre(list, 28));
    EXPECT_EQ(api.getParam(currentTemplate).getCurrentValue(), 28);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(api.getParam(currentTemplate).getCurrentValue(), 29);
}

TEST_F(ListViewBinding, AValueBeyondTheRowsIsShownClampedAndKept)
{
    list->setNamedAddress(QStringLiteral("currentTemplateNumber"));
    createMemProxyController(&factory, window.get());
    assignBank(window.get(), 0);
    // The rows are cut to 20 after binding. The value 30 from memory then shows as the last row,
    // 19, while memory keeps 30.
    list->setRowCount(20);
    ASSERT_TRUE(api.setParam(currentTemplate, 30L));
    EXPECT_EQ(list->value(), 19);
    EXPECT_EQ(api.getParam(currentTemplate).getCurrentValue(), 30);
}

TEST_F(ListViewBinding, UnboundListWritesNothing)
{
    list->setRowCount(50);
    ASSERT_TRUE(api.setParam(currentTemplate, 7L));
    createMemProxyController(&factory, window.get());
    // No address is named, so the controller leaves the list unbound and a click only selects
    // locally.
    ASSERT_FALSE(list->isBound());
    showFocused();
    QTest::mouseClick(list, Qt::LeftButton, {}, rowCentre(list, 2));
    EXPECT_EQ(list->value(), 2);
    EXPECT_EQ(api.getParam(currentTemplate).getCurrentValue(), 7);
}
