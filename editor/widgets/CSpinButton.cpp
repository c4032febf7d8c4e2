#include "editor/widgets/CSpinButton.h"

#include "editor/widgets/StripCell.h"

#include <QPainter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

namespace {
// A half of the spin button: it takes the clicks and repeats, the spin button
// draws it.
// While the mouse holds it down the steps it repeats are one undo step.
class SpinHalf final : public QAbstractButton {
public:
    SpinHalf(QWidget* parent, MemProxy& proxy) : QAbstractButton(parent), m_proxy(proxy)
    {
        setAutoRepeat(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_proxy.beginUserHold();
        QAbstractButton::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QAbstractButton::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton)
            m_proxy.endUserHold();
    }

private:
    MemProxy& m_proxy;
};
} // namespace

CSpinButton::CSpinButton(QWidget* parent) : QSlider(Qt::Vertical, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_up = new SpinHalf(this, *this);
    m_up->setObjectName(QStringLiteral("up"));
    m_down = new SpinHalf(this, *this);
    m_down->setObjectName(QStringLiteral("down"));
    // A step at the press and at every repeat.
    connect(m_up, &QAbstractButton::pressed, this, &CSpinButton::stepUp);
    connect(m_down, &QAbstractButton::pressed, this, &CSpinButton::stepDown);
    for (QAbstractButton* half : {m_up, m_down}) {
        connect(half, &QAbstractButton::pressed, this, &CSpinButton::scheduleStateCheck);
        connect(half, &QAbstractButton::released, this, &CSpinButton::scheduleStateCheck);
    }
    connect(this, &QAbstractSlider::valueChanged, this, [this](int value) {
        m_binding.write(value);
        m_buffer.updateDoubleBuffer();
    });
}

CSpinButton::~CSpinButton()
{
    endUserHold();
    unregisterFromMemAPI();
}

void CSpinButton::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    m_buffer.updateDoubleBuffer();
}

void CSpinButton::setCombinedImage(const QPixmap& image)
{
    m_image = image;
    m_buffer.updateDoubleBuffer();
}

void CSpinButton::setImageCategories(int categories)
{
    m_categories = categories;
    m_buffer.updateDoubleBuffer();
}

void CSpinButton::setCategory(int category)
{
    m_category = category;
    m_buffer.updateDoubleBuffer();
}

void CSpinButton::stepUp()
{
    setValue(value() + singleStep());
}

void CSpinButton::stepDown()
{
    setValue(value() - singleStep());
}

void CSpinButton::assignMemAPI()
{
    MemProxy::assignMemAPI();
    if (isBound())
        updateMemAPI();
}

void CSpinButton::updateMemAPI()
{
    m_binding.copyFromMemory();
    m_buffer.updateDoubleBuffer();
}

void CSpinButton::scheduleStateCheck()
{
    // The halves report their state before they repaint; looking again once
    // the press is through shows the held row at once.
    QTimer::singleShot(0, this, &CSpinButton::checkState);
}

void CSpinButton::checkState()
{
    const bool up = m_up->isDown();
    const bool down = m_down->isDown();
    if (up == m_upShown && down == m_downShown)
        return;
    m_upShown = up;
    m_downShown = down;
    m_buffer.updateDoubleBuffer();
}

void CSpinButton::paintDoubleBuffer(QPainter& painter)
{
    const int row = m_downShown ? strip::PressedRow : (m_upShown ? strip::OnRow : strip::OffRow);
    strip::drawCell(painter, m_image, strip::columnCount(m_categories), 3, strip::columnFor(m_category, m_categories),
                    row, size(), m_alignment);
}

bool CSpinButton::event(QEvent* e)
{
    return m_buffer.eventDoubleBuffer(e) || QSlider::event(e);
}

void CSpinButton::resizeEvent(QResizeEvent* e)
{
    QSlider::resizeEvent(e);
    const int upper = height() / 2;
    m_up->setGeometry(0, 0, width(), upper);
    m_down->setGeometry(0, upper, width(), height() - upper);
}

void CSpinButton::wheelEvent(QWheelEvent* e)
{
    // One step per notch; a fine-grained wheel adds up to a notch first.
    m_wheelRest += e->angleDelta().y();
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    if (notches != 0)
        setValue(value() + notches * singleStep());
    if (!m_up->isDown() && !m_down->isDown())
        endUserHold();
    e->accept();
}

// The slider keys step through actionTriggered like any slider; a step is
// one undo step with whatever the trigger sets off. A held half already holds.
void CSpinButton::keyPressEvent(QKeyEvent* e)
{
    if (m_up->isDown() || m_down->isDown()) {
        QSlider::keyPressEvent(e);
        return;
    }
    beginUserHold();
    QSlider::keyPressEvent(e);
    endUserHold();
}

// The halves take the mouse; the slider's own paging and dragging must not.
void CSpinButton::mousePressEvent(QMouseEvent* e)
{
    e->ignore();
}

void CSpinButton::mouseMoveEvent(QMouseEvent* e)
{
    e->ignore();
}

void CSpinButton::mouseReleaseEvent(QMouseEvent* e)
{
    e->ignore();
}
