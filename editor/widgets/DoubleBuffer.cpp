#include "editor/widgets/DoubleBuffer.h"

#include "editor/widgets/FocusMark.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

DoubleBuffer::DoubleBuffer(QWidget* owner, DoubleBufferPaintable* paintable) : m_owner(owner), m_paintable(paintable)
{
}

void DoubleBuffer::updateDoubleBuffer()
{
    if (!m_enabled)
        return;
    m_dirty = true;
    m_owner->update();
}

void DoubleBuffer::repaintDoubleBuffer()
{
    if (!m_enabled)
        return;
    m_dirty = true;
    m_owner->repaint();
}

bool DoubleBuffer::eventDoubleBuffer(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // The base class still has to see the polish: it resolves the font
        // and palette the picture is drawn with, so the first picture is made
        // at the first show or paint, not here.
        m_enabled = true;
        m_dirty = true;
        return false;
    case QEvent::Show:
        updateDoubleBufferPixmap();
        return false;
    case QEvent::Resize:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ScreenChangeInternal:
        m_dirty = true;
        return false;
    case QEvent::Paint: {
        updateDoubleBufferPixmap();
        QPainter painter(m_owner);
        painter.drawPixmap(0, 0, m_pixmap);
        // Over the picture, not in it: focus comes and goes without a redraw.
        focusmark::paint(painter, *m_owner);
        return true;
    }
    default:
        return false;
    }
}

void DoubleBuffer::updateDoubleBufferPixmap()
{
    if (!m_dirty || m_owner->width() <= 0 || m_owner->height() <= 0)
        return;
    // Drawn at the screen's pixel density so text and strips stay sharp on
    // high-resolution screens.
    const qreal ratio = m_owner->devicePixelRatioF();
    QPixmap pixmap(m_owner->size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setFont(m_owner->font());
        painter.setPen(m_owner->palette().color(m_owner->foregroundRole()));
        painter.setBrush(m_owner->palette().brush(m_owner->backgroundRole()));
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        m_paintable->paintDoubleBuffer(painter);
    }
    m_pixmap = pixmap;
    m_dirty = false;
    ++m_rebuilds;
}
