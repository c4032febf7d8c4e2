#include "editor/widgets/FocusMark.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

namespace focusmark {

bool isShown(const QWidget& widget)
{
    const QWidget* window = widget.window();
    return widget.hasFocus() && window && window->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paint(QPainter& painter, const QWidget& widget)
{
    if (!isShown(widget) || widget.width() < 3 || widget.height() < 3)
        return;
    painter.save();
    // One logical pixel wide, inside the edge, without antialiasing: at any
    // zoom it is a whole number of device pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    const QColor lit{colour};
    const QRect r = widget.rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), lit);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), lit);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), lit);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), lit);
    painter.restore();
}

} // namespace focusmark
