/*
 * Checks the pure placement rules without opening any window, using a 100 x 50 pop-up on one of
 * two screen rects. At a point the pop-up flips left or up by its own size when it would cross the
 * right or bottom edge. Beside a rect it starts at the rect's right edge and top and is pushed
 * back inside, never flipped. Right and bottom edges are exclusive: on the 800 x 600 screen, x +
 * 100 may reach 800.
 */
#include "editor/widgets/PopupPlacement.h"

#include <gtest/gtest.h>

namespace {

const QRect left(0, 0, 800, 600);
// Starts where left ends, so its usable x range is 800 to 1823 and y is 0 to 767.
const QRect right(800, 0, 1024, 768);
const QSize popup(100, 50);

struct PointCase {
    const char* name;
    QRect screen;
    QPoint point;
    QPoint placed;
};

// 701 + 100 = 801 crosses 800, so x flips to 701 - 100 = 601. On the right screen 1800 + 100 =
// 1900 crosses 1824, which gives 1700.
const PointCase pointCases[] = {
    {"room on both sides", left, {10, 10}, {10, 10}},
    {"touching the right edge", left, {700, 10}, {700, 10}},
    {"one pixel over the right edge", left, {701, 10}, {601, 10}},
    {"touching the bottom edge", left, {10, 550}, {10, 550}},
    {"one pixel over the bottom edge", left, {10, 551}, {10, 501}},
    {"bottom right corner", left, {750, 580}, {650, 530}},
    {"second screen, room", right, {1000, 100}, {1000, 100}},
    {"second screen, right edge", right, {1800, 100}, {1700, 100}},
    {"second screen, corner", right, {1750, 740}, {1650, 690}},
};

struct RectCase {
    const char* name;
    QRect screen;
    QRect anchor;
    QPoint placed;
};

// Pushing back gives 800 - 100 = 700 across, even when the pop-up then overlaps the anchor. On the
// right screen that is 1824 - 100 = 1724 across and 768 - 50 = 718 down.
const RectCase rectCases[] = {
    {"room on the right", left, {100, 100, 20, 19}, {120, 100}},
    {"touching the right edge", left, {680, 100, 20, 19}, {700, 100}},
    {"over the right edge", left, {690, 100, 20, 19}, {700, 100}},
    {"anchor at the right edge", left, {780, 100, 20, 19}, {700, 100}},
    {"touching the bottom edge", left, {100, 550, 20, 19}, {120, 550}},
    {"over the bottom edge", left, {100, 560, 20, 19}, {120, 550}},
    {"corner", left, {790, 590, 10, 10}, {700, 550}},
    {"second screen, room", right, {900, 100, 19, 19}, {919, 100}},
    {"second screen, right edge", right, {1800, 700, 19, 19}, {1724, 700}},
    {"second screen, corner", right, {1800, 740, 19, 19}, {1724, 718}},
};

} // namespace

// Each case runs under its name, so a failure reports which edge case broke.
TEST(PopupPlacement, AtAPointItFlipsAwayFromTheEdges)
{
    for (const PointCase& c : pointCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PopupPlacement::placeAtPoint(c.point, popup, c.screen), c.placed);
    }
}

// The anchor's right edge is x + width, so (100, 100, 20, 19) places the pop-up at x 120.
TEST(PopupPlacement, BesideARectItIsPushedBackInside)
{
    for (const RectCase& c : rectCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PopupPlacement::placeBesideRect(c.anchor, popup, c.screen), c.placed);
    }
}
