/*
 * Hides the pointer while a value is dragged and reports each vertical move. The work moves from
 * begin() through repeated takeVerticalDistance() calls to end(). begin() saves the press point
 * and the widget's cursor, blanks it and tries to warp to the centre. Each reading measures from a
 * reference point and warps back again. end(), also run by the destructor, puts the pointer back
 * and restores the cursor. Moving the pointer goes through a PointerDevice, whose system() form
 * wraps QCursor.
 */
#include "editor/widgets/PointerGrab.h"

#include <QScreen>
#include <QWidget>

namespace {
class SystemPointer final : public PointerDevice {
public:
    // A null screen falls back to QCursor's screen-less overloads.
    QPoint pos(QScreen* screen) const override { return screen ? QCursor::pos(screen) : QCursor::pos(); }
    void setPos(QScreen* screen, QPoint global) override
    {
        if (screen)
            QCursor::setPos(screen, global);
        else
            QCursor::setPos(global);
    }
};
} // namespace

PointerDevice& PointerDevice::system()
{
    static SystemPointer pointer;
    return pointer;
}

PointerGrab::PointerGrab(PointerDevice& device) : m_device(device)
{
}

PointerGrab::~PointerGrab()
{
    if (isActive())
        end();
}

void PointerGrab::begin(QWidget* widget, QPoint globalPress)
{
    if (isActive())
        end();
    if (!widget)
        return;
    m_widget = widget;
    m_press = globalPress;
    m_centre = widget->mapToGlobal(widget->rect().center());
    // WA_SetCursor tells whether the widget had a cursor of its own, so end() restores that cursor
    // or unsets it.
    m_hadOwnCursor = widget->testAttribute(Qt::WA_SetCursor);
    m_ownCursor = widget->cursor();
    widget->setCursor(Qt::BlankCursor);
    m_warping = warpToCentre();
    // The reference is the point the next distance is measured from.
    m_reference = m_warping ? m_centre : globalPress;
}

bool PointerGrab::warpToCentre()
{
    QScreen* screen = m_widget ? m_widget->screen() : nullptr;
    m_device.setPos(screen, m_centre);
    // A window system that does not let programs move the pointer leaves it
    // where it was, without saying so.
    return m_device.pos(screen) == m_centre;
}

int PointerGrab::takeVerticalDistance(QPoint globalNow)
{
    if (!isActive())
        return 0;
    // Example: with the centre at y 300 and a reading at 312, 12 is returned and the pointer is
    // warped back to 300.
    const int distance = globalNow.y() - m_reference.y();
    // Once a warp fails, warping stays off for the rest of the drag, and each reading becomes the
    // next reference.
    if (m_warping && globalNow != m_centre)
        m_warping = warpToCentre();
    m_reference = m_warping ? m_centre : globalNow;
    return distance;
}

void PointerGrab::end()
{
    if (!m_widget) {
        m_widget = nullptr;
        return;
    }
    // The pointer returns to where the button was pressed.
    m_device.setPos(m_widget->screen(), m_press);
    if (m_hadOwnCursor)
        m_widget->setCursor(m_ownCursor);
    else
        m_widget->unsetCursor();
    m_widget = nullptr;
    m_warping = false;
}
