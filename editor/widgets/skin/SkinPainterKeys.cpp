// Keys, lamps, fields and the other small pieces of the skin.
#include "editor/widgets/skin/SkinPainter.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace skin {

namespace {

QColor withAlpha(QColor c, int alpha)
{
    // c is a copy, so the caller's colour keeps its alpha.
    c.setAlpha(alpha);
    return c;
}

// The body of a key: a dark rim, a bevelled face and, when lit, a green glow
// spreading from the middle. Pressed keys are darker and lit from below, so
// they read as pushed into the panel.
void paintKeyBody(QPainter& p, const Entry& e, const QRectF& r, State s)
{
    const QColor face(e.face);
    // Example: a 14×20 key gets radius 2 and a 10×10 key gets 1.5; the face below uses half a
    // pixel less so it follows the rim's curve.
    const qreal radius = std::min(r.height(), r.width()) > 12 ? 2.0 : 1.5;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(colors::panelDeep));
    // The full rect in the deep panel colour; the face is drawn 1 pixel inside it, so this shows
    // as a 1-pixel rim.
    p.drawRoundedRect(r, radius, radius);

    const QRectF body = r.adjusted(1, 1, -1, -1);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    if (s == State::Pressed) {
        // Darker at the top than at the bottom, which is what makes a pressed key look lit from
        // below.
        g.setColorAt(0, face.darker(210));
        g.setColorAt(1, face.darker(150));
    } else {
        g.setColorAt(0, face.lighter(135));
        g.setColorAt(0.5, face);
        g.setColorAt(1, face.darker(140));
    }
    p.setBrush(g);
    p.drawRoundedRect(body, radius - 0.5, radius - 0.5);

    if (s != State::Off) {
        // The radius is 0.6 of the longer side, so even the corners get some tint (alpha 30 at the
        // edge).
        QRadialGradient glow(body.center(), std::max(body.width(), body.height()) * 0.6);
        const QColor lit(e.lit);
        // A pressed key glows less (130/70) than one that is only on (170/90).
        glow.setColorAt(0, withAlpha(lit, s == State::Pressed ? 130 : 170));
        glow.setColorAt(0.7, withAlpha(lit, s == State::Pressed ? 70 : 90));
        glow.setColorAt(1, withAlpha(lit, 30));
        p.setBrush(glow);
        p.drawRoundedRect(body, radius - 0.5, radius - 0.5);
    }

    // Bevel: a highlight along the top edge of a raised key, a shadow along
    // the top edge of a sunk one.
    const qreal half = 0.5;
    p.setBrush(Qt::NoBrush);
    if (s == State::Pressed) {
        p.setPen(QPen(QColor(0, 0, 0, 170), 1));
        // The half-pixel offset centres the 1-pixel pen on a pixel row, and the 1-pixel inset
        // keeps the line off the rounded corners.
        p.drawLine(QPointF(body.left() + 1, body.top() + half), QPointF(body.right() - 1, body.top() + half));
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        p.drawLine(QPointF(body.left() + 1, body.top() + half), QPointF(body.right() - 1, body.top() + half));
        p.setPen(QPen(QColor(0, 0, 0, 110), 1));
        p.drawLine(QPointF(body.left() + 1, body.bottom() - half), QPointF(body.right() - 1, body.bottom() - half));
    }
}

void paintLabel(QPainter& p, const QRectF& r, const Label& label, const QColor& color)
{
    // A glyph wins over text; a label with neither draws nothing.
    if (label.glyph != Glyph::None) {
        paintGlyph(p, label.glyph, r, color);
        return;
    }
    if (!label.text || !*label.text)
        return;
    const QString text = QString::fromUtf8(label.text);
    // 62% of the height, kept between 5 and 9: a 14-pixel area gives 8, and a 20-pixel one gives
    // 9.
    const int size = std::clamp(static_cast<int>(r.height() * 0.62), 5, 9);
    // 2 pixels of margin on each side.
    p.setFont(fittingFont("Velmor EBM8 Expanded", size, true, text, r.width() - 4));
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

} // namespace

void paintKey(QPainter& p, const Entry& e, const QRectF& r, State s, const Label& label, bool led)
{
    paintKeyBody(p, e, r, s);
    // Pressed content moves down by a pixel with the face.
    QRectF content = r.adjusted(1, 1, -1, -1);
    // The label follows the face, which is drawn darker and lit from below when pressed.
    if (s == State::Pressed)
        content.translate(0, 0.75);
    if (led) {
        // A 3×3 LED in the content's top-left corner. The label area then starts 2 pixels further
        // right and down.
        const QRectF dot(content.left() + 2, content.top() + 2, 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(s == State::Off ? QColor(colors::panelDeep) : QColor(e.lit).lighter(120));
        p.drawEllipse(dot);
        content.adjust(2, 2, 0, 0);
    }
    // Ink when off; a brighter accent colour when on or pressed.
    paintLabel(p, content, label, s == State::Off ? QColor(e.ink) : QColor(e.lit).lighter(130));
}

void paintSpin(QPainter& p, const Entry& e, const QRectF& r, State s)
{
    // The halves split the height exactly, so an odd height gives two halves of x.5 pixels.
    const qreal half = r.height() / 2;
    const QRectF upper(r.left(), r.top(), r.width(), half);
    const QRectF lower(r.left(), r.top() + half, r.width(), r.height() - half);
    // Row two holds the upper half, row three the lower one.
    const State up = s == State::On ? State::Pressed : State::Off;
    const State down = s == State::Pressed ? State::Pressed : State::Off;
    paintKeyBody(p, e, upper, up);
    paintKeyBody(p, e, lower, down);
    const QColor lit = QColor(e.lit).lighter(130);
    paintGlyph(p, Glyph::ArrowUp, upper.adjusted(2, 1, -2, -1).translated(0, up == State::Pressed ? 0.75 : 0),
               up == State::Pressed ? lit : QColor(e.ink));
    paintGlyph(p, Glyph::ArrowDown, lower.adjusted(2, 1, -2, -1).translated(0, down == State::Pressed ? 0.75 : 0),
               down == State::Pressed ? lit : QColor(e.ink));
    if (s != State::Off) {
        // The held half glows like a lit key.
        const QRectF held = s == State::On ? upper : lower;
        // Drawn after the arrows, so the glow also tints the held arrow.
        QRadialGradient glow(held.center(), held.width() * 0.6);
        glow.setColorAt(0, withAlpha(QColor(e.lit), 140));
        glow.setColorAt(1, withAlpha(QColor(e.lit), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRect(held.adjusted(1, 1, -1, -1));
    }
}

void paintLamp(QPainter& p, const Entry& e, const QRectF& r)
{
    // The half-pixel inset keeps the 1-pixel outline inside the cell.
    const QRectF lamp = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(colors::panelDeep), 1));
    // The bright spot sits a sixth of the size up and left of the centre, like a reflection.
    QRadialGradient g(lamp.center() - QPointF(lamp.width() / 6, lamp.height() / 6), lamp.width() * 0.65);
    g.setColorAt(0, QColor(200, 255, 200));
    g.setColorAt(0.35, QColor(e.lit));
    g.setColorAt(1, QColor(e.lit).darker(200));
    p.setBrush(g);
    p.drawEllipse(lamp);
}

void paintMark(QPainter& p, const Entry& e, const QRectF& r, const Label& label)
{
    const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(e.lit).darker(160), 1));
    p.setBrush(QColor(e.face));
    p.drawRoundedRect(box, 1.5, 1.5);
    // As with keys, a glyph takes the place of text.
    if (label.glyph != Glyph::None) {
        paintGlyph(p, label.glyph, r, QColor(e.lit));
    } else if (label.text && *label.text) {
        const QString text = QString::fromUtf8(label.text);
        // The font starts 2 pixels under the cell's height and shrinks to leave half a pixel of
        // margin on each side.
        p.setFont(fittingFont("Velmor EBM 8", static_cast<int>(r.height()) - 2, true, text, r.width() - 1));
        p.setPen(QColor(e.lit));
        p.drawText(r, Qt::AlignCenter, text);
    }
}

void paintField(QPainter& p, const Entry& e, const QRectF& r, State s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    // The black fill shows as a 1-pixel border around the gradient inset below.
    p.drawRect(r);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const QColor face = s == State::Pressed ? QColor(e.face).darker(150) : QColor(e.face);
    // Darker at the top, lighter at the bottom, so the field reads as sunk; pressed darkens the
    // whole face by 150.
    g.setColorAt(0, face.darker(130));
    g.setColorAt(1, face.lighter(130));
    p.setBrush(g);
    p.drawRect(r.adjusted(1, 1, -1, -1));
    // The frame lights up while the field is pointed at or open.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(s == State::Off ? QColor(colors::panelLight) : QColor(e.lit), 1));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    const qreal side = r.height() - 2;
    // A square drop-down button at the right end, as tall as the field minus its 1-pixel border.
    const QRectF arrow(r.right() - side - 1, r.top() + 1, side, side);
    p.setPen(QPen(QColor(colors::panelLight), 1));
    // The separator sits half a pixel left of the button and stops 1 pixel short of its top and
    // bottom.
    p.drawLine(QPointF(arrow.left() - 0.5, arrow.top() + 1), QPointF(arrow.left() - 0.5, arrow.bottom() - 1));
    paintGlyph(p, Glyph::TriangleDown, arrow.adjusted(2, 3, -2, -3),
               s == State::Off ? QColor(e.ink) : QColor(e.lit).lighter(130));
}

void paintProgress(QPainter& p, const Entry& e, const QRectF& r)
{
    // Segments seven pixels apart, brightening towards the leading edge, so
    // the strip reads as a moving light when slid by seven pixels a tick.
    const int segments = static_cast<int>(r.width()) / 7;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < segments; ++i) {
        // Each segment is 5 wide with a pixel of space on each side, filling its 7-pixel step.
        const QRectF seg(r.left() + i * 7 + 1, r.top() + 1, 5, r.height() - 2);
        QColor c(e.lit);
        // Alpha rises to 255 on the last segment: with 10 segments the first gets 60 + 195/10 =
        // 79.
        c.setAlpha(60 + (195 * (i + 1)) / std::max(segments, 1));
        p.setBrush(c);
        p.drawRoundedRect(seg, 1, 1);
    }
}

void paintGlow(QPainter& p, const Entry& e, const QRectF& r)
{
    // A soft halo; its edge pixels stay fully transparent so faded copies
    // keep the same outline.
    QRadialGradient g(r.center(), r.width() / 2);
    g.setColorAt(0, withAlpha(QColor(e.lit), 230));
    g.setColorAt(0.6, withAlpha(QColor(e.lit), 120));
    g.setColorAt(1, withAlpha(QColor(e.lit), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.save();
    p.translate(r.center());
    // The gradient is circular, so the glow is drawn as a circle as wide as the cell and then
    // squashed about the centre to the cell's height. A 40×20 cell gives a 40×20 ellipse (38×19
    // after the inset).
    p.scale(1.0, r.height() / r.width());
    p.translate(-r.center());
    p.drawEllipse(QRectF(r.left(), r.center().y() - r.width() / 2, r.width(), r.width()).adjusted(1, 1, -1, -1));
    p.restore();
}

void paintScrollArrow(QPainter& p, const Entry& e, const QRectF& r, State s, const Label& label)
{
    const bool highlighted = s != State::Off;
    // On and pressed look alike: a lighter face and accent-coloured glyph.
    const QColor face = highlighted ? QColor(e.face).lighter(125) : QColor(e.face);
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRect(r);
    // Light top and left edges and dark bottom and right edges give a raised bevel.
    p.setPen(QPen(face.lighter(140), 1));
    p.drawLine(QPointF(r.left() + 0.5, r.top() + 0.5), QPointF(r.right() - 0.5, r.top() + 0.5));
    p.drawLine(QPointF(r.left() + 0.5, r.top() + 0.5), QPointF(r.left() + 0.5, r.bottom() - 0.5));
    p.setPen(QPen(face.darker(160), 1));
    p.drawLine(QPointF(r.left() + 0.5, r.bottom() - 0.5), QPointF(r.right() - 0.5, r.bottom() - 0.5));
    p.drawLine(QPointF(r.right() - 0.5, r.top() + 0.5), QPointF(r.right() - 0.5, r.bottom() - 0.5));
    paintGlyph(p, label.glyph, r.adjusted(2.5, 3, -2.5, -3), highlighted ? QColor(e.lit) : QColor(e.ink));
}

void paintCursor(QPainter& p, const Entry& e, const QRectF& r)
{
    paintGlyph(p, Glyph::Pointer, r, QColor(e.face));
    Q_UNUSED(e);
}

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& area, const QColor& color)
{
    // Glyphs keep their proportions in the middle of the area.
    const qreal side = std::min(area.width(), area.height());
    // The glyph's square is the shorter side, centred.
    const QRectF r(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    const qreal w = r.width();
    // Saving around the pen and brush changes below keeps them out of the caller's painter.
    p.save();
    p.setBrush(Qt::NoBrush);
    // The stroke width scales with the glyph (14 pixels → 2) but stays at least 1.
    QPen pen(color, std::max(1.0, w / 7));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // at() maps unit coordinates in the square, with both axes scaled by the side.
    auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * w, r.top() + y * w); };
    // The triangle lambda switches the pen off and the brush on; any stroke drawn later in the
    // same case must set its pen again, as Caution does.
    auto triangle = [&](QPointF a, QPointF b, QPointF c) {
        QPainterPath path;
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(path);
    };
    switch (glyph) {
    case Glyph::None:
        break;
    case Glyph::Close:
        p.drawLine(at(0.2, 0.2), at(0.8, 0.8));
        p.drawLine(at(0.8, 0.2), at(0.2, 0.8));
        break;
    case Glyph::Minimize:
        p.drawLine(at(0.2, 0.75), at(0.8, 0.75));
        break;
    case Glyph::Pin:
        p.drawLine(at(0.5, 0.45), at(0.5, 0.9));
        p.setBrush(color);
        p.drawEllipse(QRectF(at(0.3, 0.1), at(0.7, 0.5)));
        break;
    case Glyph::SizeLarge:
        triangle(at(0.2, 0.3), at(0.8, 0.3), at(0.5, 0.75));
        break;
    case Glyph::SizeSmall:
        triangle(at(0.2, 0.7), at(0.8, 0.7), at(0.5, 0.25));
        break;
    case Glyph::TriangleDown:
    case Glyph::ArrowDown:
        triangle(at(0.1, 0.25), at(0.9, 0.25), at(0.5, 0.8));
        break;
    case Glyph::ArrowUp:
        triangle(at(0.1, 0.75), at(0.9, 0.75), at(0.5, 0.2));
        break;
    case Glyph::Caution: {
        triangle(at(0.5, 0.05), at(0.97, 0.92), at(0.03, 0.92));
        // The exclamation mark is drawn in the deep panel colour over the filled triangle, so it
        // reads as a cut-out.
        QPen mark(QColor(colors::panelDeep), std::max(1.0, w / 10));
        mark.setCapStyle(Qt::RoundCap);
        p.setPen(mark);
        p.drawLine(at(0.5, 0.35), at(0.5, 0.62));
        p.drawPoint(at(0.5, 0.78));
        break;
    }
    case Glyph::Error: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r.adjusted(w * 0.05, w * 0.05, -w * 0.05, -w * 0.05));
        QPen cross(QColor(colors::text), std::max(1.0, w / 9));
        cross.setCapStyle(Qt::RoundCap);
        p.setPen(cross);
        p.drawLine(at(0.32, 0.32), at(0.68, 0.68));
        p.drawLine(at(0.68, 0.32), at(0.32, 0.68));
        break;
    }
    case Glyph::Folder: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRect(QRectF(at(0.1, 0.3), at(0.9, 0.8)));
        p.drawRect(QRectF(at(0.1, 0.2), at(0.45, 0.3)));
        break;
    }
    case Glyph::Pointer: {
        QPainterPath path;
        path.moveTo(at(0.1, 0.05));
        path.lineTo(at(0.1, 0.8));
        path.lineTo(at(0.3, 0.62));
        path.lineTo(at(0.45, 0.95));
        path.lineTo(at(0.58, 0.89));
        path.lineTo(at(0.43, 0.57));
        path.lineTo(at(0.68, 0.57));
        path.closeSubpath();
        // A 1-pixel black outline keeps the pointer visible on light and dark areas.
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(color);
        p.drawPath(path);
        break;
    }
    }
    p.restore();
}

} // namespace skin
