#pragma once
// The ground of every view and dialog: its background picture, with the
// controls on top. The mouse goes through it to whatever holds the frame.

#include "editor/widgets/DoubleBuffer.h"

#include <QFrame>
#include <QPixmap>

class CFrame : public QFrame, public DoubleBufferPaintable {
    Q_OBJECT
    Q_PROPERTY(QPixmap backgroundPixmap READ backgroundPixmap WRITE setBackgroundPixmap)

public:
    explicit CFrame(QWidget* parent = nullptr);

    QPixmap backgroundPixmap() const { return m_background; }
    void setBackgroundPixmap(const QPixmap& pixmap);

    void paintDoubleBuffer(QPainter& painter) override;
    const DoubleBuffer& doubleBuffer() const { return m_buffer; }

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    DoubleBuffer m_buffer{this, this};
    QPixmap m_background;
};
