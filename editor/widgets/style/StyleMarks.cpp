/*
 * Each mark is kept as rows of characters, with '#' for a drawn pixel and '.' for an empty one.
 * size() gives each mark's width and height, isSet() bounds-checks a cell and then reads it
 * through rowsOf(), and paint() fills one 1x1 rectangle per set cell. Each array must hold
 * size().height() strings of size().width() characters, or the lookups read past the strings.
 */
#include "editor/widgets/style/StyleMarks.h"

#include <QPainter>
#include <QRect>

namespace stylemarks {

namespace {

constexpr const char* check[] = {
    "........#",
    ".......##",
    "#.....###",
    "##...###.",
    "###.###..",
    ".#####...",
    "..###....",
    "...#.....",
    ".........",
};
constexpr const char* radio[] = {
    ".###.",
    "#####",
    "#####",
    "#####",
    ".###.",
};
constexpr const char* branchOpen[] = {
    "..........",
    "##########",
    ".########.",
    "..######..",
    "...####...",
    "....##....",
    "..........",
};
constexpr const char* branchClosed[] = {
    ".#.....",
    ".##....",
    ".###...",
    ".####..",
    ".#####.",
    ".#####.",
    ".####..",
    ".###...",
    ".##....",
    ".#.....",
};

const char* const* rowsOf(Mark mark)
{
    switch (mark) {
    case Mark::Check: return check;
    case Mark::Radio: return radio;
    case Mark::BranchOpen: return branchOpen;
    case Mark::BranchClosed: return branchClosed;
    }
    // Reached only for a value outside the enum; it falls back to the check rows.
    return check;
}

} // namespace

QSize size(Mark mark)
{
    switch (mark) {
    case Mark::Check: return {9, 9};
    case Mark::Radio: return {5, 5};
    case Mark::BranchOpen: return {10, 7};
    case Mark::BranchClosed: return {7, 10};
    }
    // An unlisted mark has an empty size, so paint() draws nothing and isSet() is false
    // everywhere.
    return {};
}

bool isSet(Mark mark, int x, int y)
{
    const QSize s = size(mark);
    // Coordinates outside the mark read as unset, which keeps the row lookup inside the strings.
    if (x < 0 || y < 0 || x >= s.width() || y >= s.height())
        return false;
    return rowsOf(mark)[y][x] == '#';
}

void paint(QPainter& painter, Mark mark, const QPoint& topLeft, const QColor& color)
{
    const QSize s = size(mark);
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            if (isSet(mark, x, y))
                painter.fillRect(QRect(topLeft.x() + x, topLeft.y() + y, 1, 1), color);
        }
    }
}

void paintCentred(QPainter& painter, Mark mark, const QRect& rect, const QColor& color)
{
    const QSize s = size(mark);
    // The leftover space is split with integer division, so an odd remainder goes to the right or
    // bottom. For example, a 9-wide check in a 16-wide area starts 3 pixels in and leaves 4 pixels
    // on the right.
    paint(painter, mark, QPoint(rect.left() + (rect.width() - s.width()) / 2, rect.top() + (rect.height() - s.height()) / 2),
          color);
}

} // namespace stylemarks
