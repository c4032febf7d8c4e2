#pragma once
// The style's small built-in pictures, described pixel by pixel so they stay
// sharp at every size: the check mark (9x9), the radio mark (5x5) and the
// open (10x7) and closed (7x10) arrows of tree branches.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

namespace stylemarks {

enum class Mark { Check, Radio, BranchOpen, BranchClosed };

QSize size(Mark mark);
// True where the picture is drawn.
bool isSet(Mark mark, int x, int y);
// Draws the mark with its top-left at the point, one logical pixel per cell.
void paint(QPainter& painter, Mark mark, const QPoint& topLeft, const QColor& color);
// Draws it centred in the rectangle.
void paintCentred(QPainter& painter, Mark mark, const QRect& rect, const QColor& color);

} // namespace stylemarks
