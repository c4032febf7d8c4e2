#pragma once
// The ground of every view and dialog: its background picture, with the
// controls on top. The mouse goes through it to whatever holds the frame.
//
// Unlike the controls it keeps no picture of its own: the background is a
// finished picture already, and a copy of it the size of the window would
// only cost memory and the start-up's time.

#include <QFrame>
#include <QPixmap>

class CFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QPixmap backgroundPixmap READ backgroundPixmap WRITE setBackgroundPixmap)

public:
    explicit CFrame(QWidget* parent = nullptr);

    QPixmap backgroundPixmap() const { return m_background; }
    void setBackgroundPixmap(const QPixmap& pixmap);


protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPixmap m_background;
};
