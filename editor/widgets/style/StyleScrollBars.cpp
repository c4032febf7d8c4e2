// Scroll bars of the application style: a flat track, a dark slider and the
// skin's arrow pictures, highlighted while pressed.
#include "editor/widgets/RemoteEditorStyle.h"
#include "editor/widgets/skin/Skin.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <QTransform>

namespace {

// The cell of row `row` of a two-row arrow strip, turned for horizontal bars.
void drawArrow(QPainter& painter, const QRect& target, const QString& name, bool highlighted, bool horizontal)
{
    // An empty sub-control rectangle, such as a bar too short for arrows, draws nothing.
    if (target.isEmpty())
        return;
    // The strip is fetched at the painter's device pixel ratio so it stays sharp on high-density
    // screens; without a device, 1 is used.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap strip = Skin::pixmap(name, dpr);
    if (strip.isNull())
        return;
    const QSize pixels = strip.size();
    // The strip is two equal rows: the top is normal and the bottom highlighted. With an odd
    // height, integer division drops the last line.
    const int rowHeight = pixels.height() / 2;
    QPixmap cell = strip.copy(0, highlighted ? rowHeight : 0, pixels.width(), rowHeight);
    if (horizontal)
        cell = cell.transformed(QTransform().rotate(-90));
    cell.setDevicePixelRatio(dpr);
    painter.drawPixmap(target, cell);
}

} // namespace

void RemoteEditorStyle::drawScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!bar) {
        QProxyStyle::drawComplexControl(CC_ScrollBar, option, painter, widget);
        return;
    }
    const bool horizontal = bar->orientation == Qt::Horizontal;
    painter->fillRect(bar->rect, QColor(colorScrollBarBackground));

    const QRect slider = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    // The slider is drawn only when there is a range to scroll, inset 2 pixels across the bar's
    // thickness.
    if (slider.isValid() && bar->maximum > bar->minimum) {
        const QRect body = horizontal ? slider.adjusted(0, 2, 0, -2) : slider.adjusted(2, 0, -2, 0);
        painter->fillRect(body, QColor(colorScrollBarForeground));
    }
    const bool sunken = bar->state & State_Sunken;
    const QRect sub = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSubLine, widget);
    const QRect add = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarAddLine, widget);
    drawArrow(*painter, sub, QStringLiteral("scrollbar.arrow.up"),
              sunken && (bar->activeSubControls & SC_ScrollBarSubLine), horizontal);
    drawArrow(*painter, add, QStringLiteral("scrollbar.arrow.down"),
              sunken && (bar->activeSubControls & SC_ScrollBarAddLine), horizontal);
}
