// The large pictures of the skin: the window, the views, the panels, the
// knob display and the fixed pictures of the question panels.
#include "editor/widgets/skin/SkinPainter.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace skin {

namespace {

// A brushed metal-like panel: a vertical gradient with fine horizontal grain.
void paintPanelSurface(QPainter& p, const QRectF& r, const QColor& face)
{
    // The top 8% goes from a lighter edge to the face, then darkens down to the bottom.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, face.lighter(118));
    g.setColorAt(0.08, face);
    g.setColorAt(1, face.darker(125));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(r);
    // The grain as one tiled brush: a faint line every third row, drawn in
    // one fill instead of a line at a time.
    static const QImage grain = [] {
        // A 1×3 tile with only its middle pixel set, built once and shared by every panel.
        QImage tile(1, 3, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        tile.setPixelColor(0, 1, QColor(255, 255, 255, 7));
        return tile;
    }();
    QBrush brush(grain);
    // Anchoring the tile at the rect's corner puts the grain lines at the same rows below its top
    // wherever the rect sits.
    brush.setTransform(QTransform::fromTranslate(r.left(), r.top()));
    p.fillRect(r, brush);
}

void paintBevel(QPainter& p, const QRectF& r, bool raised)
{
    // A raised bevel has light top and left edges and dark bottom and right ones; a sunk one swaps
    // them, with a darker dark (190) and a fainter light (20).
    const QColor light(255, 255, 255, raised ? 45 : 20);
    const QColor dark(0, 0, 0, raised ? 150 : 190);
    // The half-pixel inset centres each 1-pixel line on the rect's edge pixels.
    const QRectF e = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(raised ? light : dark, 1));
    p.drawLine(e.topLeft(), e.topRight());
    p.drawLine(e.topLeft(), e.bottomLeft());
    p.setPen(QPen(raised ? dark : light, 1));
    p.drawLine(e.bottomLeft(), e.bottomRight());
    p.drawLine(e.topRight(), e.bottomRight());
}

void paintCaption(QPainter& p, const QRectF& r, const QString& text)
{
    // Capped at 8 pixels and 1 less than the height: a 7-pixel caption starts at 6.
    const QFont font = fittingFont("Velmor EBM8 Expanded", std::min(8, static_cast<int>(r.height()) - 1), true,
                                   text, r.width());
    p.setFont(font);
    // Engraved: a dark copy one pixel up, the text itself below.
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(r.translated(0, -1), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.setPen(QColor(150, 150, 150));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void paintScrew(QPainter& p, const QRectF& r)
{
    QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() * 0.7);
    g.setColorAt(0, QColor(120, 120, 120));
    g.setColorAt(1, QColor(40, 40, 40));
    p.setPen(QPen(QColor(10, 10, 10), 0.8));
    p.setBrush(g);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(QColor(20, 20, 20), 1));
    // The slot runs from 2 pixels inside each side, sloping 2 pixels across the head.
    p.drawLine(QPointF(r.left() + 2, r.center().y() + 1), QPointF(r.right() - 2, r.center().y() - 1));
}

void paintDecor(QPainter& p, const Entry& e, const QRectF& cell)
{
    for (const Decor& d : e.decor) {
        // Decor rects are relative to the cell, so the decor lands in the right place in every
        // cell of a strip.
        const QRectF r = QRectF(d.rect).translated(cell.topLeft());
        // Items are drawn in list order, so later decor covers earlier decor.
        switch (d.type) {
        case Decor::Well:
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 90));
            p.drawRect(r);
            paintBevel(p, r, false);
            break;
        case Decor::Plate:
            paintPanelSurface(p, r, QColor(e.face).lighter(115));
            paintBevel(p, r, true);
            break;
        case Decor::Caption:
            paintCaption(p, r, QString::fromUtf8(d.text ? d.text : ""));
            break;
        case Decor::Screw:
            paintScrew(p, r);
            break;
        }
    }
}

} // namespace

void paintWindowBackground(QPainter& p, const Entry& e, const QRectF& r)
{
    paintPanelSurface(p, r, QColor(e.face));
    // The title strip, slightly darker, with the product name after the
    // menu bar; the name is measured so it never runs into the title keys.
    const QRectF strip(r.left(), r.top(), r.width(), 27);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRect(strip);
    p.setPen(QPen(QColor(e.lit).darker(250), 1));
    p.drawLine(QPointF(r.left() + 12, strip.bottom() - 0.5), QPointF(r.right() - 12, strip.bottom() - 0.5));
    const QString title = QString::fromUtf8(e.labels[0].text ? e.labels[0].text : "");
    // The title starts 186 pixels in and stops 70 pixels short of the right edge: an 800-wide
    // window leaves 544 pixels, and the font shrinks to fit them.
    const QRectF titleArea(r.left() + 186, r.top() + 6, r.width() - 186 - 70, 15);
    p.setFont(fittingFont("Velmor EBM8 Expanded", 10, true, title, titleArea.width()));
    p.setPen(QColor(e.ink));
    p.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter, title);
    // Decor and the bevel come after the title, so they draw over it.
    paintDecor(p, e, r);
    paintBevel(p, r, true);
}

void paintViewBackground(QPainter& p, const Entry& e, const QRectF& r)
{
    paintPanelSurface(p, r, QColor(e.face));
    paintDecor(p, e, r);
}

void paintPanelBackground(QPainter& p, const Entry& e, const QRectF& r)
{
    paintPanelSurface(p, r, QColor(e.face).darker(110));
    paintDecor(p, e, r);
    // The panel's name in green on its plate; a panel without a plate is a
    // start screen and shows the name large, with a lit rule under it.
    const QString title = QString::fromUtf8(e.labels[0].text ? e.labels[0].text : "");
    const Decor* plate = nullptr;
    // Only the first plate carries the title.
    for (const Decor& d : e.decor) {
        if (d.type == Decor::Plate) {
            plate = &d;
            break;
        }
    }
    if (plate) {
        // Centred on the plate, with 16 pixels kept clear on each side.
        const QRectF titleArea(r.left() + plate->rect.left() + 16, r.top() + plate->rect.top() + 6,
                               plate->rect.width() - 32, 14);
        p.setFont(fittingFont("Velmor EBM8 Expanded", 10, true, title, titleArea.width()));
        p.setPen(QColor(e.lit));
        p.drawText(titleArea, Qt::AlignHCenter | Qt::AlignVCenter, title);
    } else {
        const QRectF titleArea(r.left() + 40, r.top() + 100, r.width() - 80, 44);
        const QFont font = fittingFont("Velmor EBM8 Expanded", 34, true, title, titleArea.width());
        p.setFont(font);
        p.setPen(QColor(e.ink));
        p.drawText(titleArea, Qt::AlignCenter, title);
        // Measured with the fitted font, so the rule under the name is exactly as wide as the
        // drawn text and centred with it.
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(title);
        p.fillRect(QRectF(r.center().x() - textWidth / 2, titleArea.bottom() + 4, textWidth, 2), QColor(e.lit));
    }
    paintBevel(p, r, true);
}

void paintPicture(QPainter& p, const Entry& e, const QRectF& r, const Label& label)
{
    p.setPen(QPen(QColor(colors::panelLight), 1));
    p.setBrush(QColor(e.face));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // The icon is a square 20 pixels shorter than the cell, 12 pixels in from the left and 10 from
    // the top.
    const qreal side = r.height() - 20;
    const QRectF icon(r.left() + 12, r.top() + 10, side, side);
    // A glyph label shows only that glyph, with no text.
    if (label.glyph != Glyph::None) {
        paintGlyph(p, label.glyph, icon, QColor(e.lit));
        return;
    }
    // A question: a sign in the accent colour and the text beside it.
    paintGlyph(p, Glyph::Caution, icon, QColor(e.lit));
    const QString text = QString::fromUtf8(label.text ? label.text : "");
    // The text runs from 10 pixels right of the icon to 8 pixels short of the right edge, with 4
    // pixels above and below.
    const QRectF textArea(icon.right() + 10, r.top() + 4, r.right() - icon.right() - 18, r.height() - 8);
    p.setFont(fittingFont("Velmor EBM 10", 12, true, text, textArea.width()));
    p.setPen(QColor(e.ink));
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void paintDisplay(QPainter& p, const Entry& e, const QRectF& r)
{
    // The knob display: a pale LCD with its four column letters and three
    // row numbers, matching the knob places (columns at x 1, 85, 169, 253,
    // 71 wide; rows at y 22, 71, 120).
    const QColor lcd(e.face);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, lcd.lighter(106));
    g.setColorAt(1, lcd.darker(108));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(r);
    const QColor faint(e.ink);
    QColor grid = faint;
    grid.setAlpha(60);
    p.setPen(QPen(grid, 1));
    for (int row = 0; row < 3; ++row) {
        // Rows are 23 high and 49 apart, so each rule falls inside the 26-pixel gap between two
        // rows: 57.5 below the top for the first, 106.5 for the second.
        const qreal y = r.top() + 22 + row * 49 + 23 + 12.5;
        if (row < 2)
            p.drawLine(QPointF(r.left() + 4, y), QPointF(r.left() + 320, y));
    }
    // Fitted against a single letter in 20 pixels, so all four column letters use one font.
    p.setFont(fittingFont("Velmor EBM 8", 9, true, QStringLiteral("A"), 20));
    QColor letters = faint;
    letters.setAlpha(150);
    p.setPen(letters);
    const char* columns[] = {"A", "B", "C", "D"};
    for (int c = 0; c < 4; ++c)
        p.drawText(QRectF(r.left() + 1 + c * 84, r.top() + 4, 71, 14), Qt::AlignCenter, QString::fromLatin1(columns[c]));
    for (int row = 0; row < 3; ++row)
        p.drawText(QRectF(r.left() + 326, r.top() + 22 + row * 49, 14, 23), Qt::AlignCenter, QString::number(row + 1));
    paintBevel(p, r, false);
}

void paintDisplayFrame(QPainter& p, const Entry& e, const QRectF& r)
{
    QColor fill(e.ink);
    fill.setAlpha(40);
    p.setPen(QPen(QColor(e.ink), 1.2));
    p.setBrush(fill);
    // The 0.6 inset keeps the 1.2-wide outline inside the cell.
    p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), 3, 3);
}

void paintTab(QPainter& p, const Entry& e, const QRectF& r, const Label& label)
{
    // The face is shaded left to right, lighter at the left edge where the LED is.
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(e.face).lighter(120));
    g.setColorAt(1, QColor(e.face).darker(130));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0, 0, -0.5, 0), 3, 3);
    // The lit edge: an LED bar with its glow.
    const QRectF bar(r.left() + 3, r.top() + 6, 4, r.height() - 12);
    // The halo fades out 8 pixels past the bar's right edge; its rect reaches 10 past the bar and
    // 2 above and below it.
    QLinearGradient halo(bar.topLeft(), QPointF(bar.right() + 8, bar.top()));
    QColor lit(e.lit);
    halo.setColorAt(0, QColor(lit.red(), lit.green(), lit.blue(), 110));
    halo.setColorAt(1, QColor(lit.red(), lit.green(), lit.blue(), 0));
    p.setBrush(halo);
    p.drawRect(bar.adjusted(0, -2, 10, 2));
    p.setBrush(lit.lighter(120));
    p.drawRoundedRect(bar, 1.5, 1.5);
    const QString text = QString::fromUtf8(label.text ? label.text : "");
    p.save();
    // The origin moves to the tab's centre, 4 pixels right to clear the LED. After the -90°
    // rotation the text runs bottom to top along the tab's length.
    p.translate(r.left() + r.width() / 2 + 4, r.center().y());
    p.rotate(-90);
    // In rotated coordinates the width is the tab's height minus 8, and that is the width the font
    // is fitted to.
    const QRectF area(-r.height() / 2 + 4, -r.width() / 2 + 4, r.height() - 8, r.width() - 12);
    p.setFont(fittingFont("Velmor EBM8 Expanded", 10, true, text, area.width()));
    p.setPen(lit.lighter(130));
    p.drawText(area, Qt::AlignCenter, text);
    p.restore();
    paintBevel(p, r, true);
}

} // namespace skin
