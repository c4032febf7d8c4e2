#include "editor/widgets/CFrame.h"

#include <QMouseEvent>
#include <QPainter>

CFrame::CFrame(QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CFrame::setBackgroundPixmap(const QPixmap& pixmap)
{
    m_background = pixmap;
    update();
}

bool CFrame::event(QEvent* e)
{
    // Only the background is painted, never the frame's border; a frame
    // without a background is only a holder of controls.
    if (e->type() == QEvent::Paint) {
        if (!m_background.isNull()) {
            QPainter painter(this);
            painter.drawPixmap(0, 0, m_background);
        }
        return true;
    }
    return QFrame::event(e);
}

// The frame itself does nothing with the mouse: the view holding it does.
void CFrame::mousePressEvent(QMouseEvent* e)
{
    e->ignore();
}

void CFrame::mouseMoveEvent(QMouseEvent* e)
{
    e->ignore();
}

void CFrame::mouseReleaseEvent(QMouseEvent* e)
{
    e->ignore();
}
