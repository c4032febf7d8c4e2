#pragma once
// The pointer while a value is dragged: hidden, and put back at the centre of
// the control after every move, so that a long drag never runs into the edge
// of the screen. Some window systems (Wayland among them) do not let a program
// move the pointer; there a move is measured from the previous one instead,
// which works the same until the pointer reaches the edge.

#include <QCursor>
#include <QPoint>
#include <QPointer>

class QScreen;
class QWidget;

// Where the pointer is and moving it; the real one by default, a stand-in in
// tests of the fallback.
class PointerDevice {
public:
    virtual ~PointerDevice() = default;
    virtual QPoint pos(QScreen* screen) const = 0;
    virtual void setPos(QScreen* screen, QPoint global) = 0;
    // The system's pointer (QCursor).
    static PointerDevice& system();
};

class PointerGrab {
public:
    explicit PointerGrab(PointerDevice& device = PointerDevice::system());
    ~PointerGrab();
    PointerGrab(const PointerGrab&) = delete;
    PointerGrab& operator=(const PointerGrab&) = delete;

    // Hides the pointer over `widget` and moves it to the widget's centre;
    // `globalPress` is where it goes back to at the end.
    void begin(QWidget* widget, QPoint globalPress);
    // The vertical distance the pointer moved since the previous reading
    // (downwards positive); puts the pointer back to the centre.
    int takeVerticalDistance(QPoint globalNow);
    // Puts the pointer back where the drag began and shows it again.
    void end();

    bool isActive() const { return m_widget != nullptr; }
    // False where the window system refused to move the pointer.
    bool isWarping() const { return m_warping; }
    QPoint centre() const { return m_centre; }

private:
    bool warpToCentre();

    PointerDevice& m_device;
    QPointer<QWidget> m_widget;
    QPoint m_press;
    QPoint m_centre;
    QPoint m_reference;
    bool m_warping = false;
    bool m_hadOwnCursor = false;
    QCursor m_ownCursor;
};
