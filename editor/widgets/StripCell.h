#pragma once
// Where a control's picture comes from and where it goes: one pixmap (the
// combined image) holds every state of a control as a grid of equal cells,
// one column per category and one row per state. These are the pure parts of
// that choice, shared by every control that draws from such a strip.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

class QPainter;
class QPixmap;

namespace strip {

// The rows of a button strip, top to bottom.
enum Row { OffRow = 0, OnRow = 1, PressedRow = 2 };

// A strip has at least one column, whatever the skin says.
int columnCount(int imageCategories);
// The column for a category: below the first paints the first, above the
// last paints the last.
int columnFor(int category, int imageCategories);
// Off and on, plus pressed when the strip has a down image.
int rowCount(bool hasDownImage);
// The row a two-state button shows.
Row buttonRow(bool hasDownImage, bool down, bool checked);

// One cell of a strip of the given logical size; empty for a cell outside it.
QRect cellRect(QSize logicalStripSize, int columns, int rows, int column, int row);
// Top-left corner of a cell placed inside a widget by the alignment; any
// horizontal or vertical part not given centres on that axis.
QPoint placeCell(QSize widgetSize, QSize cellSize, Qt::Alignment alignment);

// Draws one cell of `strip` into a widget of `widgetSize`. The strip is cut by
// its logical size, so a high-density picture shows at the same size as a
// plain one.
void drawCell(QPainter& painter, const QPixmap& strip, int columns, int rows, int column, int row, QSize widgetSize,
              Qt::Alignment alignment);

} // namespace strip
