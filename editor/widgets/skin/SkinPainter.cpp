/*
 * Draws one entry of the skin table into a strip image. paintStrip sizes the image by the ratio.
 * For each row, which stands for a state from stateOfRow, and each column, which stands for a
 * label category, it calls paintCell. paintCell clips to the cell and hands it to the part painter
 * for the entry's kind. The text painters share fittingFont, which keeps the font that fitFont
 * found by trying pixel sizes, keyed by family, size, weight, width and text.
 */
#include "editor/widgets/skin/SkinPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace skin {

State stateOfRow(int rows, int row)
{
    // Rows map to states from the top. With 3 rows they are Off, On and Pressed; with 2 rows, Off
    // and On; a single row is Off. Rows past the last repeat the last state.
    if (rows >= 3 && row >= 2)
        return State::Pressed;
    if (rows >= 2 && row >= 1)
        return State::On;
    return State::Off;
}

namespace {
QFont fitFont(const char* family, int pixelSize, bool bold, const QString& text, qreal width);
} // namespace

QFont fittingFont(const char* family, int pixelSize, bool bold, const QString& text, qreal width)
{
    // Every row and category of a strip asks the same question, and each
    // size tried loads a font: the answers are kept (pictures are drawn on
    // the interface thread only).
    static QHash<QString, QFont> answers;
    // The text goes last, after the fixed fields, so the same text at another size or width gets
    // an entry of its own.
    const QString key = QStringLiteral("%1|%2|%3|%4|").arg(QLatin1String(family)).arg(pixelSize).arg(bold).arg(width) + text;
    if (const auto it = answers.constFind(key); it != answers.cend())
        return *it;
    const QFont font = fitFont(family, pixelSize, bold, text, width);
    answers.insert(key, font);
    return font;
}

namespace {
QFont fitFont(const char* family, int pixelSize, bool bold, const QString& text, qreal width)
{
    QFont font{QString::fromLatin1(family)};
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    const int largest = std::max(pixelSize, 1);
    const auto fits = [&](int size) {
        font.setPixelSize(size);
        // Sizes of 5 or less always pass, so the search never goes below 5 even when the text is
        // still too wide. Each call leaves the font at the size it tried.
        return size <= 5 || QFontMetricsF(font).horizontalAdvance(text) <= width;
    };
    if (fits(largest))
        return font;
    // Text grows about in step with the size: start from the size that
    // scaling predicts, so that only a size or two is loaded, then settle on
    // the largest that fits.
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    // Reached only when largest is above 5, so the range 5 to largest-1 is never empty. Example:
    // largest 10, width 40, text 50 wide at size 10 gives 10*40/50 = 8; the loops then try 9 and
    // settle on the largest size that fits.
    int size = advance > 0 ? std::clamp(static_cast<int>(largest * width / advance), 5, largest - 1) : 5;
    while (size < largest - 1 && fits(size + 1))
        ++size;
    // This is needed even when the upward loop has stopped: its last, failing try left the font
    // one size too large, and this call sets it back.
    while (!fits(size))
        --size;
    return font;
}
} // namespace

void paintCell(QPainter& p, const Entry& e, const QRectF& cell, State state, int category)
{
    // A column past the last category uses the last label, and a negative one uses the first.
    const Label& label = e.labels[static_cast<size_t>(std::clamp(category, 0, MaxCategories - 1))];
    // Saving around the clip and the part's pen, brush and font keeps each cell's drawing and
    // settings out of the next cell.
    p.save();
    p.setClipRect(cell);
    switch (e.kind) {
    case Kind::WindowBackground: paintWindowBackground(p, e, cell); break;
    case Kind::ViewBackground: paintViewBackground(p, e, cell); break;
    case Kind::PanelBackground: paintPanelBackground(p, e, cell); break;
    case Kind::Picture: paintPicture(p, e, cell, label); break;
    case Kind::Key: paintKey(p, e, cell, state, label, false); break;
    case Kind::RadioKey: paintKey(p, e, cell, state, label, true); break;
    case Kind::Lamp: paintLamp(p, e, cell); break;
    case Kind::Mark: paintMark(p, e, cell, label); break;
    case Kind::Field: paintField(p, e, cell, state); break;
    case Kind::Spin: paintSpin(p, e, cell, state); break;
    case Kind::Progress: paintProgress(p, e, cell); break;
    case Kind::DisplayFrame: paintDisplayFrame(p, e, cell); break;
    case Kind::Display: paintDisplay(p, e, cell); break;
    case Kind::Tab: paintTab(p, e, cell, label); break;
    case Kind::Glow: paintGlow(p, e, cell); break;
    case Kind::ScrollArrow: paintScrollArrow(p, e, cell, state, label); break;
    case Kind::Cursor: paintCursor(p, e, cell); break;
    }
    p.restore();
}

QImage paintStrip(const Entry& e, qreal dpr)
{
    // A zero, negative, NaN or infinite ratio is drawn at 1.
    if (!(dpr > 0) || !std::isfinite(dpr))
        dpr = 1;
    const QSize logical = e.stripSize();
    // Rounded up so no logical pixel is cut off: a 37×20 entry at ratio 1.25 becomes 47×25 pixels.
    const QSize pixels(static_cast<int>(std::ceil(logical.width() * dpr)),
                       static_cast<int>(std::ceil(logical.height() * dpr)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // The image starts uninitialised; filling it makes whatever the parts leave unpainted
    // transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // An entry with zero rows or categories still gets one cell.
    const int rows = std::max(e.rows, 1);
    const int columns = std::max(e.categories, 1);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QRectF cell(column * e.cell.width(), row * e.cell.height(), e.cell.width(), e.cell.height());
            paintCell(p, e, cell, stateOfRow(rows, row), column);
        }
    }
    return image;
}

} // namespace skin
