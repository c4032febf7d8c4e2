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
    m_buffer.updateDoubleBuffer();
}

void CFrame::paintDoubleBuffer(QPainter& painter)
{
    if (!m_background.isNull())
        painter.drawPixmap(0, 0, m_background);
}

bool CFrame::event(QEvent* e)
{
    // A frame without a background is only a holder of controls: it has
    // nothing to paint, so it keeps no picture of its size either.
    if (m_background.isNull()) {
        if (e->type() == QEvent::Paint)
            return true;
        if (e->type() == QEvent::Show)
            return QFrame::event(e);
    }
    return m_buffer.eventDoubleBuffer(e) || QFrame::event(e);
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
