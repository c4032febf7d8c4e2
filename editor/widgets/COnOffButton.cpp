/*
 * Connects a checkable push button to one memory value. The pressed, released and toggled signals
 * all go to checkUpdate, which writes onValue or offValue when the state it last saw has changed.
 * updateMemAPI goes the other way: it checks or unchecks the button when memory holds exactly one
 * of the two values. When the trigger for a direction is buttonPush, a press toggles at once, and
 * m_toggledOnPress then makes nextCheckState skip the toggle of the release. Arrow keys are
 * ignored so they reach the view.
 */
#include "editor/widgets/COnOffButton.h"

#include "editor/widgets/StripCell.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
bool isArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}
} // namespace

COnOffButton::COnOffButton(QWidget* parent) : QPushButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    // All three signals go to one handler; its check against m_lastDown and m_lastChecked drops
    // calls where nothing changed, so one click writes memory only when the wanted value differs.
    connect(this, &QAbstractButton::pressed, this, &COnOffButton::checkUpdate);
    connect(this, &QAbstractButton::released, this, &COnOffButton::checkUpdate);
    connect(this, &QAbstractButton::toggled, this, &COnOffButton::checkUpdate);
}

COnOffButton::~COnOffButton()
{
    // Ends the memory binding before the button is gone, so memory changes are no longer passed to
    // it.
    unregisterFromMemAPI();
}

void COnOffButton::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    m_buffer.updateDoubleBuffer();
}

void COnOffButton::setCombinedImage(const QPixmap& image)
{
    m_image = image;
    m_buffer.updateDoubleBuffer();
}

void COnOffButton::setHasDownImage(bool has)
{
    m_hasDownImage = has;
    m_buffer.updateDoubleBuffer();
}

void COnOffButton::setImageCategories(int categories)
{
    m_categories = categories;
    m_buffer.updateDoubleBuffer();
}

void COnOffButton::setCategory(int category)
{
    m_category = category;
    m_buffer.updateDoubleBuffer();
}

void COnOffButton::assignMemAPI()
{
    MemProxy::assignMemAPI();
    // Shows the bound value at once instead of waiting for the next change in memory.
    if (isBound())
        updateMemAPI();
}

void COnOffButton::updateMemAPI()
{
    const int value = getMemAPICurrentValue();
    // A value equal to neither onValue nor offValue leaves the state alone: with on 1 and off 0, a
    // value of 2 changes nothing. setChecked emits toggled, but checkUpdate then finds memory
    // already holding the wanted value and writes nothing back.
    if (!isChecked() && value == m_onValue)
        setChecked(true);
    else if (isChecked() && value == m_offValue)
        setChecked(false);
    m_buffer.updateDoubleBuffer();
}

void COnOffButton::checkUpdate()
{
    // Skips the call when neither the down state nor the checked state changed since the last one.
    if (isDown() == m_lastDown && isChecked() == m_lastChecked)
        return;
    m_lastDown = isDown();
    m_lastChecked = isChecked();
    const int wanted = isChecked() ? m_onValue : m_offValue;
    // An unbound button still tracks its state and repaints; it just writes nothing.
    if (isBound() && wanted != getMemAPICurrentValue())
        setMemAPICurrentValue(wanted);
    m_buffer.updateDoubleBuffer();
}

void COnOffButton::paintDoubleBuffer(QPainter& painter)
{
    const int rows = strip::rowCount(m_hasDownImage);
    strip::drawCell(painter, m_image, strip::columnCount(m_categories), rows,
                    strip::columnFor(m_category, m_categories), strip::buttonRow(m_hasDownImage, isDown(), isChecked()),
                    size(), m_alignment);
}

bool COnOffButton::event(QEvent* e)
{
    return m_buffer.eventDoubleBuffer(e) || QPushButton::event(e);
}

void COnOffButton::mousePressEvent(QMouseEvent* e)
{
    m_toggledOnPress = false;
    if (e->button() == Qt::LeftButton && isCheckable() && isEnabled()) {
        // Only the left button, and only if the trigger for the direction the click would go is
        // buttonPush: an unchecked button with onStateTrigger buttonPush turns on at the press.
        const bool turnOn = !isChecked() && m_onTrigger == buttonPush;
        const bool turnOff = isChecked() && m_offTrigger == buttonPush;
        if (turnOn || turnOff) {
            // click() toggles through nextCheckState while the flag is still false; the flag is
            // set afterwards so that the click Qt makes on release toggles nothing.
            click();
            m_toggledOnPress = true;
        }
    }
    // The base press still runs so the button shows as down and its release is handled as usual.
    QPushButton::mousePressEvent(e);
}

void COnOffButton::mouseReleaseEvent(QMouseEvent* e)
{
    QPushButton::mouseReleaseEvent(e);
    // A release away from the button toggles nothing; the next click by key
    // must not be taken for this press's release.
    m_toggledOnPress = false;
}

void COnOffButton::nextCheckState()
{
    // The flag is used up once, so only the click that belongs to this press is skipped.
    if (m_toggledOnPress) {
        m_toggledOnPress = false;
        return;
    }
    QPushButton::nextCheckState();
}

void COnOffButton::keyPressEvent(QKeyEvent* e)
{
    // The view moves between its controls with the arrows.
    if (isArrowKey(e->key())) {
        // Ignoring the key lets it go on to the parent.
        e->ignore();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void COnOffButton::keyReleaseEvent(QKeyEvent* e)
{
    // Releases are ignored too, so no half of an arrow key reaches the button.
    if (isArrowKey(e->key())) {
        e->ignore();
        return;
    }
    QPushButton::keyReleaseEvent(e);
}
