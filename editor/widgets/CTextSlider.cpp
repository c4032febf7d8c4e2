#include "editor/widgets/CTextSlider.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {
// The field typed into; Escape gives up instead of being lost on a line edit.
class DirectEditField final : public QLineEdit {
public:
    explicit DirectEditField(QWidget* parent) : QLineEdit(parent) {}
    std::function<void()> onAbort;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape && onAbort) {
            onAbort();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

bool isWhole(double x)
{
    return std::isfinite(x) && std::trunc(x) == x;
}
} // namespace

double textSliderPixelFactor(int range, bool shift)
{
    if (range >= 1000)
        return shift ? 1.0 : 10.0;
    double factor = 1.0;
    if (range <= 8)
        factor = 0.125;
    else if (range <= 16)
        factor = 0.25;
    else if (range <= 32)
        factor = 0.5;
    return shift ? factor * 0.25 : factor;
}

QString textSliderSafeFormat(const QString& format)
{
    // One conversion of a double, with a bounded width and precision, and
    // any literal text around it.
    static const QRegularExpression single(
        QStringLiteral("^(?:[^%]|%%)*%[-+ #0]*[0-9]{0,2}(?:\\.[0-9]{0,2})?[eEfFgG](?:[^%]|%%)*$"));
    return single.match(format).hasMatch() ? format : QStringLiteral("%.0f");
}

CTextSlider::CTextSlider(QWidget* parent, PointerDevice& pointer) : QSlider(Qt::Vertical, parent), m_grab(pointer)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::valueChanged, this, [this](int value) {
        m_binding.write(value);
        m_buffer.updateDoubleBuffer();
    });
}

CTextSlider::~CTextSlider()
{
    endUserHold();
    unregisterFromMemAPI();
}

void CTextSlider::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    m_buffer.updateDoubleBuffer();
}

void CTextSlider::setFormat(const QString& format)
{
    m_format = format;
    m_safeFormat = textSliderSafeFormat(format);
    m_buffer.updateDoubleBuffer();
}

void CTextSlider::setOffset(double offset)
{
    m_offset = offset;
    m_buffer.updateDoubleBuffer();
}

void CTextSlider::setMultiplier(double multiplier)
{
    m_multiplier = multiplier;
    m_buffer.updateDoubleBuffer();
}

QString CTextSlider::displayText() const
{
    return QString::asprintf(m_safeFormat.toUtf8().constData(), value() * m_multiplier + m_offset);
}

void CTextSlider::assignMemAPI()
{
    MemProxy::assignMemAPI();
    if (isBound())
        updateMemAPI();
}

void CTextSlider::updateMemAPI()
{
    m_binding.copyFromMemory();
    m_buffer.updateDoubleBuffer();
}

void CTextSlider::paintDoubleBuffer(QPainter& painter)
{
    painter.drawText(rect(), int(m_alignment), displayText());
}

bool CTextSlider::event(QEvent* e)
{
    return m_buffer.eventDoubleBuffer(e) || QSlider::event(e);
}

void CTextSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    m_dragRest = 0.0;
    beginUserHold();
    m_grab.begin(this, e->globalPosition().toPoint());
    e->accept();
}

void CTextSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_grab.isActive() || !(e->buttons() & Qt::LeftButton)) {
        e->ignore();
        return;
    }
    const int distance = m_grab.takeVerticalDistance(e->globalPosition().toPoint());
    const double factor = textSliderPixelFactor(maximum() - minimum(), e->modifiers() & Qt::ShiftModifier);
    // Upwards is more; what does not make a whole step yet is kept for the
    // next move, so slow drags over a small range still arrive.
    const double steps = distance * factor + m_dragRest;
    const double whole = std::trunc(steps);
    m_dragRest = steps - whole;
    if (whole != 0.0)
        setValue(int(std::clamp(double(value()) - whole, double(minimum()), double(maximum()))));
    e->accept();
}

void CTextSlider::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        if (m_grab.isActive())
            m_grab.end();
        endUserHold();
    }
    e->accept();
}

void CTextSlider::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_directEdit) {
        startDirectEdit();
        e->accept();
        return;
    }
    mousePressEvent(e);
}

void CTextSlider::wheelEvent(QWheelEvent* e)
{
    m_wheelRest += e->angleDelta().y();
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    if (notches != 0)
        setValue(value() + notches * singleStep());
    if (!m_grab.isActive())
        endUserHold();
    e->accept();
}

void CTextSlider::keyPressEvent(QKeyEvent* e)
{
    // A digit or sign starts typing the number: the field opens with it.
    const QString text = e->text();
    const bool typed = text.size() == 1
        && (text.at(0).isDigit() || text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+'))
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (m_directEdit && typed && !m_grab.isActive()) {
        startDirectEdit();
        if (m_editor)
            m_editor->insert(text);
        e->accept();
        return;
    }
    // The slider keys step through actionTriggered like any slider; the
    // step is one undo step with whatever the trigger sets off. A drag in
    // progress already holds.
    if (m_grab.isActive()) {
        QSlider::keyPressEvent(e);
        return;
    }
    beginUserHold();
    QSlider::keyPressEvent(e);
    endUserHold();
}

void CTextSlider::startDirectEdit()
{
    if (m_editor)
        return;
    if (m_grab.isActive())
        m_grab.end();
    auto* field = new DirectEditField(this);
    field->setObjectName(QStringLiteral("directEdit"));
    field->setGeometry(rect());
    field->setFrame(false);
    field->setMaxLength(m_editMaxLength);
    if (!m_editInputMask.isEmpty())
        field->setInputMask(m_editInputMask);
    QString expression = m_editValidatorRegExp;
    if (expression.isEmpty()) {
        expression = isWhole(m_offset) && isWhole(m_multiplier) ? QStringLiteral("[+-]?[0-9]*")
                                                                : QStringLiteral("[+-]?[0-9]*(?:[.][0-9]*)?");
    }
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(expression), field));
    field->setAlignment(m_alignment);
    field->setText(displayText());
    field->selectAll();
    field->onAbort = [this] { closeDirectEdit(); };
    connect(field, &QLineEdit::editingFinished, this, &CTextSlider::acceptDirectEdit);
    m_editor = field;
    field->show();
    field->setFocus(Qt::OtherFocusReason);
}

void CTextSlider::acceptDirectEdit()
{
    if (!m_editor)
        return;
    bool ok = false;
    const double typed = QLocale::c().toDouble(m_editor->text().trimmed(), &ok);
    // The shown text is value × multiplier + offset, so the typed number is
    // taken back by undoing them in the opposite order.
    if (ok && m_multiplier != 0.0) {
        const double raw = std::trunc((typed - m_offset) / m_multiplier);
        if (std::isfinite(raw)) {
            // Clamped before it becomes an int: a long typed number must not
            // overflow the conversion.
            const int wanted = int(std::clamp(raw, double(minimum()), double(maximum())));
            // A typed change is a use of the slider like a key step, and one
            // undo step with what its trigger sets off; an unchanged number
            // is no use.
            if (wanted != value()) {
                beginUserHold();
                emit actionTriggered(QAbstractSlider::SliderMove);
                setValue(wanted);
                endUserHold();
            }
        }
    }
    closeDirectEdit();
}

void CTextSlider::closeDirectEdit()
{
    QLineEdit* field = m_editor;
    if (!field)
        return;
    // Cleared first: hiding the field takes its focus away, which finishes
    // the editing a second time.
    m_editor = nullptr;
    field->disconnect(this);
    const bool hadFocus = field->hasFocus();
    field->hide();
    field->deleteLater();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    m_buffer.updateDoubleBuffer();
}
