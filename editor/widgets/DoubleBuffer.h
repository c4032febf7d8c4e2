#pragma once
// The off-screen picture a painted control draws into. The control paints
// only when something it shows changed; every other paint event (an overlay
// moving, the window being exposed) copies the picture back.
//
// A control owns one DoubleBuffer, implements paintDoubleBuffer() and passes
// its events through eventDoubleBuffer() before its base class sees them.

#include <QPixmap>

class QEvent;
class QPainter;
class QWidget;

class DoubleBufferPaintable {
public:
    virtual ~DoubleBufferPaintable() = default;
    // Draws the whole control; the painter is set up with the control's font
    // and text colour on a transparent picture of the control's size.
    virtual void paintDoubleBuffer(QPainter& painter) = 0;
};

class DoubleBuffer {
public:
    DoubleBuffer(QWidget* owner, DoubleBufferPaintable* paintable);
    DoubleBuffer(const DoubleBuffer&) = delete;
    DoubleBuffer& operator=(const DoubleBuffer&) = delete;

    // Both do nothing before the control is polished; afterwards they mark the
    // picture out of date and ask for a queued (update) or immediate (repaint)
    // paint.
    void updateDoubleBuffer();
    void repaintDoubleBuffer();
    // True when the event was handled here and must not reach the base class.
    bool eventDoubleBuffer(QEvent* event);

    bool isEnabled() const { return m_enabled; }
    bool isDirty() const { return m_dirty; }
    const QPixmap& pixmap() const { return m_pixmap; }
    // How many times the picture was redrawn; lets tests and benchmarks see
    // that a paint only copied.
    int rebuildCount() const { return m_rebuilds; }

private:
    void updateDoubleBufferPixmap();

    QWidget* m_owner;
    DoubleBufferPaintable* m_paintable;
    bool m_enabled = false;
    bool m_dirty = true;
    QPixmap m_pixmap;
    int m_rebuilds = 0;
};
