/*
 * Picks and draws one cell of a strip pixmap. The column and row helpers clamp a category and
 * choose a button state. cellRect cuts the strip's logical size into equal cells, and placeCell
 * aligns a cell inside the widget. drawCell ties these together and scales the source rectangle
 * back to the pixmap's device pixels.
 */
#include "editor/widgets/StripCell.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace strip {

int columnCount(int imageCategories)
{
    // Keeping at least one column keeps the bounds of the clamp in columnFor ordered; with 3
    // categories, category 5 gives column 2 and -1 gives column 0.
    return std::max(1, imageCategories);
}

int columnFor(int category, int imageCategories)
{
    return std::clamp(category, 0, columnCount(imageCategories) - 1);
}

int rowCount(bool hasDownImage)
{
    return hasDownImage ? 3 : 2;
}

Row buttonRow(bool hasDownImage, bool down, bool checked)
{
    // The pressed row exists only with a down image; without one, a press shows the on row, the
    // same as checked.
    if (hasDownImage && down)
        return PressedRow;
    if (checked || down)
        return OnRow;
    return OffRow;
}

QRect cellRect(QSize logicalStripSize, int columns, int rows, int column, int row)
{
    if (columns <= 0 || rows <= 0 || column < 0 || column >= columns || row < 0 || row >= rows)
        return {};
    // Integer division drops any remainder: a strip 100 logical pixels wide with 3 columns gives
    // 33-pixel cells at x 0, 33 and 66, and the last pixel is never drawn.
    const int w = logicalStripSize.width() / columns;
    const int h = logicalStripSize.height() / rows;
    // A strip smaller than its grid (say 2 pixels wide with 3 columns) yields an empty rect, which
    // drawCell then skips.
    if (w <= 0 || h <= 0)
        return {};
    return QRect(column * w, row * h, w, h);
}

QPoint placeCell(QSize widgetSize, QSize cellSize, Qt::Alignment alignment)
{
    // Spare room is negative when the cell is larger than the widget; a widget 20 wide with a cell
    // 30 wide gives x = -5 when centred, so the cell overhangs both sides.
    const int spareX = widgetSize.width() - cellSize.width();
    const int spareY = widgetSize.height() - cellSize.height();
    int x = spareX / 2;
    // Left is tested first, so it wins if both left and right are set.
    if (alignment & Qt::AlignLeft)
        x = 0;
    else if (alignment & Qt::AlignRight)
        x = spareX;
    int y = spareY / 2;
    if (alignment & Qt::AlignTop)
        y = 0;
    else if (alignment & Qt::AlignBottom)
        y = spareY;
    return QPoint(x, y);
}

void drawCell(QPainter& painter, const QPixmap& strip, int columns, int rows, int column, int row, QSize widgetSize,
              Qt::Alignment alignment)
{
    if (strip.isNull())
        return;
    const qreal ratio = strip.devicePixelRatio();
    // Example: a 200x60 pixmap at ratio 2 is a 100x30 logical strip; with 2 columns and 3 rows,
    // each cell is 50x10.
    const QSize logical = (QSizeF(strip.size()) / ratio).toSize();
    const QRect cell = cellRect(logical, columns, rows, column, row);
    if (cell.isEmpty())
        return;
    const QRect target(placeCell(widgetSize, cell.size(), alignment), cell.size());
    // The source of drawPixmap is in the pixmap's own pixels.
    const QRectF source(QPointF(cell.topLeft()) * ratio, QSizeF(cell.size()) * ratio);
    // Continuing that example, column 1 row 2 is the logical rect (50,20) 50x10, so the source is
    // (100,40) 100x20 while the target stays 50x10.
    painter.drawPixmap(QRectF(target), strip, source);
}

} // namespace strip
