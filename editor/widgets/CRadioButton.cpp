/*
 * Binds a radio button to one memory value: checking it writes onValue, and memory holding onValue
 * checks it. Losing the check writes nothing; the button the group checks next writes its own
 * value. Mouse and key events run under a UserGesture, the whole widget is the hit area, and with
 * trigger buttonPush an unchecked button checks itself at the press.
 */
#include "editor/widgets/CRadioButton.h"

#include "editor/memory/RemoteMemAPI.h"
#include "editor/widgets/StripCell.h"

#include <QMouseEvent>
#include <QPainter>

CRadioButton::CRadioButton(QWidget* parent) : QRadioButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::pressed, this, &CRadioButton::checkUpdate);
    connect(this, &QAbstractButton::released, this, &CRadioButton::checkUpdate);
    connect(this, &QAbstractButton::toggled, this, &CRadioButton::checkUpdate);
}

CRadioButton::~CRadioButton()
{
    unregisterFromMemAPI();
}

void CRadioButton::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    m_buffer.updateDoubleBuffer();
}

void CRadioButton::setCombinedImage(const QPixmap& image)
{
    m_image = image;
    m_buffer.updateDoubleBuffer();
}

void CRadioButton::setHasDownImage(bool has)
{
    m_hasDownImage = has;
    m_buffer.updateDoubleBuffer();
}

void CRadioButton::setImageCategories(int categories)
{
    m_categories = categories;
    m_buffer.updateDoubleBuffer();
}

void CRadioButton::setCategory(int category)
{
    m_category = category;
    m_buffer.updateDoubleBuffer();
}

void CRadioButton::assignMemAPI()
{
    MemProxy::assignMemAPI();
    if (isBound())
        updateMemAPI();
}

void CRadioButton::updateMemAPI()
{
    // Only the button for the value checks itself; the one that was checked
    // before is unchecked by the group.
    if (!isChecked() && getMemAPICurrentValue() == m_onValue)
        setChecked(true);
    m_buffer.updateDoubleBuffer();
}

void CRadioButton::checkUpdate()
{
    if (isDown() == m_lastDown && isChecked() == m_lastChecked)
        return;
    // Worked out before m_lastChecked is overwritten, because the comparison needs the old value.
    const bool becameChecked = isChecked() && !m_lastChecked;
    m_lastDown = isDown();
    m_lastChecked = isChecked();
    // Only becoming checked writes to memory; losing the check writes nothing.
    if (becameChecked && isBound() && getMemAPICurrentValue() != m_onValue)
        setMemAPICurrentValue(m_onValue);
    m_buffer.updateDoubleBuffer();
}

void CRadioButton::paintDoubleBuffer(QPainter& painter)
{
    strip::drawCell(painter, m_image, strip::columnCount(m_categories), strip::rowCount(m_hasDownImage),
                    strip::columnFor(m_category, m_categories), strip::buttonRow(m_hasDownImage, isDown(), isChecked()),
                    size(), m_alignment);
}

bool CRadioButton::event(QEvent* e)
{
    if (m_buffer.eventDoubleBuffer(e))
        return true;
    // Only these four event types get the gesture; all other events go straight to the base.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A click writes the button's value and then tells whoever listens,
        // who may write more in answer: all of it is one user step.
        UserGesture gesture(getMemAPI());
        return QRadioButton::event(e);
    }
    default:
        return QRadioButton::event(e);
    }
}

bool CRadioButton::hitButton(const QPoint& pos) const
{
    // The whole picture is the button, not only the platform's indicator.
    return rect().contains(pos);
}

void CRadioButton::mousePressEvent(QMouseEvent* e)
{
    m_toggledOnPress = false;
    // Only an unchecked button acts at the press, because clicking a checked radio button leaves
    // it checked.
    if (e->button() == Qt::LeftButton && isEnabled() && !isChecked() && m_trigger == buttonPush) {
        // click() checks the button through nextCheckState; the flag set afterwards stops the
        // click of the release from running the base toggle a second time.
        click();
        m_toggledOnPress = true;
    }
    QRadioButton::mousePressEvent(e);
}

void CRadioButton::mouseReleaseEvent(QMouseEvent* e)
{
    QRadioButton::mouseReleaseEvent(e);
    // Cleared after every release so a later click by key is not skipped.
    m_toggledOnPress = false;
}

void CRadioButton::nextCheckState()
{
    if (m_toggledOnPress) {
        m_toggledOnPress = false;
        return;
    }
    QRadioButton::nextCheckState();
}
