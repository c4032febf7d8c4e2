#pragma once
// The mark of keyboard focus on a painted control: a thin ring in the skin's
// lit green along the control's edge, drawn over whatever the control shows.
// It appears once focus has been moved by the keyboard in the control's
// window, as a musician working by keys needs to see where the keys go; a
// click does not light it.

#include <QRgb>

class QPainter;
class QWidget;

namespace focusmark {

constexpr QRgb colour = 0xff00cc00; // 0,204,0

// True when the widget has focus that the keyboard brought into its window.
bool isShown(const QWidget& widget);
// Draws the ring when isShown().
void paint(QPainter& painter, const QWidget& widget);

} // namespace focusmark
