/*
 * Runs the list pop-up's exec against a two-screen layout, checking that placement uses the screen
 * holding the point rather than the whole desktop. shownAt records the top-left once the pop-up is
 * shown and then closes it with Escape, so every case ends exec. The QPoint and QRect exec
 * overloads give flip-at-point and beside-rect placement, as in the placement rules. The expected
 * points follow the same arithmetic with each screen's edges.
 */
#include "editor/widgets/CPopupList.h"
#include "editor/widgets/CPopupListWidget.h"
#include "editor/widgets/PopupPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The screens come from tests/widgets/screens/two-screens.json: "left" at
// 0,0 of 800 x 600 and "right" at 800,0 of 1024 x 768.
class PopupScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every expected value depends on both screens, so the fixture stops here rather than
        // giving misleading results.
        ASSERT_EQ(QGuiApplication::screens().size(), 2)
            << "the test runs with the two-screen configuration";
        // The same 100 x 50 size the placement rules assume.
        popup.resize(100, 50);
        popup.addItem(QStringLiteral("one"));
        popup.addItem(QStringLiteral("two"));
    }
    // Where the pop-up was shown by exec at the point or beside the rect.
    template <typename Where>
    QPoint shownAt(const Where& where)
    {
        QPoint at;
        // Queued before exec so it runs inside exec's loop; Escape ends the loop without a choice.
        QTimer::singleShot(0, &popup, [&] {
            at = popup.geometry().topLeft();
            QTest::keyClick(popup.listWidget(), Qt::Key_Escape);
        });
        popup.exec(where);
        return at;
    }

    CPopupList popup;
};

TEST_F(PopupScreens, TheScreenHoldingThePointGivesTheEdges)
{
    struct Case {
        const char* name;
        QPoint point;
        QRect area;
    };
    // (799, 599) is the last pixel inside left. (1000, 700) is below the left screen's 600 rows
    // but within the right's 768. (300, 700) is on neither screen and falls back to the primary
    // screen, which is left.
    const Case cases[] = {
        {"left screen", {10, 10}, {0, 0, 800, 600}},
        {"last pixel of the left screen", {799, 599}, {0, 0, 800, 600}},
        {"right screen", {800, 0}, {800, 0, 1024, 768}},
        {"below the left screen, on the right one's height", {1000, 700}, {800, 0, 1024, 768}},
        {"no screen there: the primary one", {300, 700}, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PopupPlacement::availableScreenArea(c.point), c.area);
    }
}

TEST_F(PopupScreens, AtAPointOnEachScreen)
{
    struct Case {
        const char* name;
        QPoint point;
        QPoint placed;
    };
    // 750 + 100 = 850 passes the left screen's 800, so x flips to 650. (810, 580) fits because the
    // right screen is 768 high: 580 + 50 = 630.
    const Case cases[] = {
        {"left screen, room", {100, 100}, {100, 100}},
        // The desktop goes on to the right, but the left screen ends here.
        {"left screen, right edge", {750, 100}, {650, 100}},
        {"left screen, bottom edge", {100, 580}, {100, 530}},
        {"right screen, room", {810, 580}, {810, 580}},
        {"right screen, corner", {1800, 740}, {1700, 690}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownAt(c.point), c.placed);
    }
}

TEST_F(PopupScreens, BesideARectOnEachScreen)
{
    struct Case {
        const char* name;
        QRect anchor;
        QPoint placed;
    };
    // 720 + 19 + 100 = 839 passes 800, so x is pushed to 700. 570 + 50 = 620 needs pushing on left
    // (to 550) but fits on right.
    const Case cases[] = {
        {"left screen, room", {100, 100, 19, 19}, {119, 100}},
        {"left screen, right edge", {720, 100, 19, 19}, {700, 100}},
        {"left screen, bottom", {100, 570, 19, 19}, {119, 550}},
        {"right screen, room", {900, 570, 19, 19}, {919, 570}},
        {"right screen, corner", {1800, 740, 19, 19}, {1724, 718}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownAt(c.anchor), c.placed);
    }
}
