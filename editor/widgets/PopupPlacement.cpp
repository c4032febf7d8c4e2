/*
 * Computes screen positions for pop-ups and shows a pop-up in a blocking local loop. placeAtPoint
 * flips the pop-up to the other side of the point when it would overflow. placeBesideRect instead
 * clamps it against the right and bottom edges. availableScreenArea supplies the screen rectangle
 * both functions take. execAt shows the pop-up and waits until a Hide event or its destruction
 * ends a QEventLoop.
 */
#include "editor/widgets/PopupPlacement.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace PopupPlacement {

namespace {
// One past the last pixel: QRect::right() and bottom() are inclusive.
int rightEdge(const QRect& r) { return r.x() + r.width(); }
int bottomEdge(const QRect& r) { return r.y() + r.height(); }

// Ends the loop when the watched pop-up hides, whoever hid it: a choice, a
// click outside, Escape, or the view closing the active pop-up.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop* loop)
        : m_loop(loop)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* m_loop;
};
} // namespace

QPoint placeAtPoint(const QPoint& point, const QSize& size, const QRect& screen)
{
    QPoint pos = point;
    // Example: on a screen 1920 wide, a pop-up 200 wide at x 1800 would end at 2000, so x becomes
    // 1600 and its right edge sits at the point.
    if (pos.x() + size.width() > rightEdge(screen))
        pos.rx() -= size.width();
    if (pos.y() + size.height() > bottomEdge(screen))
        pos.ry() -= size.height();
    return pos;
}

QPoint placeBesideRect(const QRect& anchor, const QSize& size, const QRect& screen)
{
    QPoint pos(rightEdge(anchor), anchor.y());
    // It is clamped here, not flipped: the pop-up is pushed back until its right edge meets the
    // screen's.
    if (pos.x() + size.width() > rightEdge(screen))
        pos.setX(rightEdge(screen) - size.width());
    if (pos.y() + size.height() > bottomEdge(screen))
        pos.setY(bottomEdge(screen) - size.height());
    return pos;
}

QRect availableScreenArea(const QPoint& point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void execAt(QWidget* popup, const QPoint& topLeft, QWidget* focus)
{
    // The pop-up may be deleted while the loop runs, so it is only touched again through the
    // guard.
    QPointer<QWidget> guard(popup);
    QEventLoop loop;
    HideWatcher watcher(&loop);
    popup->installEventFilter(&watcher);
    // Destruction also ends the loop, so deleting the pop-up cannot leave the loop waiting.
    QObject::connect(popup, &QObject::destroyed, &loop, &QEventLoop::quit);
    popup->move(topLeft);
    popup->show();
    if (focus)
        focus->setFocus(Qt::PopupFocusReason);
    // A quit() called before exec() does not stop a later exec(), so a pop-up hidden already while
    // it was shown or focused must skip the loop.
    if (popup->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard)
        guard->removeEventFilter(&watcher);
}

} // namespace PopupPlacement
