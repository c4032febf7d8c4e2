#pragma once
// Where a pop-up goes on the screen. The rules are pure functions of the
// wanted position, the pop-up's size and the usable area of the screen, so
// that every edge can be checked without showing anything.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace PopupPlacement {

// Top-left at the point; moved left by the pop-up's width when it would
// cross the right edge and up by its height when it would cross the bottom.
QPoint placeAtPoint(const QPoint& point, const QSize& size, const QRect& screen);

// Just right of the anchor with the tops aligned; pushed back inside the
// right and bottom edges when it would cross them.
QPoint placeBesideRect(const QRect& anchor, const QSize& size, const QRect& screen);

// The usable area of the screen holding the point (global coordinates); the
// primary screen's when no screen holds it; empty without any screen.
QRect availableScreenArea(const QPoint& point);

// Moves the pop-up to the position, shows it, gives the focus widget the
// keyboard focus and runs a local event loop until the pop-up hides (or is
// deleted).
void execAt(QWidget* popup, const QPoint& topLeft, QWidget* focus);

} // namespace PopupPlacement
