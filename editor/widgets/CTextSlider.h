#pragma once
// A number shown as text and bound to one value. Dragging up or down changes
// it (the pointer hidden and held at the centre), so do the wheel and the
// slider keys, and with `directEdit` a double-click, or a digit typed while
// it has focus, opens a field to type the number.

#include "editor/memory/MemProxy.h"
#include "editor/widgets/DoubleBuffer.h"
#include "editor/widgets/SliderBinding.h"
#include "editor/widgets/PointerGrab.h"

#include <QLineEdit>
#include <QPointer>
#include <QSlider>

// Value steps per pixel of drag over a range of `range` (maximum − minimum);
// Shift gives the fine drag.
double textSliderPixelFactor(int range, bool shift);
// `format` when it is a single floating-point conversion (as "%.1f" or
// "%+4.0f dB"), the default "%.0f" otherwise: the format is skin data and
// must not be able to read arguments that are not there.
QString textSliderSafeFormat(const QString& format);

class CTextSlider : public QSlider, public MemProxy, public DoubleBufferPaintable {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QString format READ format WRITE setFormat)
    Q_PROPERTY(double offset READ offset WRITE setOffset)
    Q_PROPERTY(double multiplier READ multiplier WRITE setMultiplier)
    Q_PROPERTY(bool directEdit READ directEdit WRITE setDirectEdit)
    Q_PROPERTY(int editMaxLength READ editMaxLength WRITE setEditMaxLength)
    Q_PROPERTY(QString editInputMask READ editInputMask WRITE setEditInputMask)
    Q_PROPERTY(QString editValidatorRegExp READ editValidatorRegExp WRITE setEditValidatorRegExp)
    Q_PROPERTY(QString namedAddress READ getNamedAddress WRITE setNamedAddress)

public:
    explicit CTextSlider(QWidget* parent = nullptr, PointerDevice& pointer = PointerDevice::system());
    ~CTextSlider() override;

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    QString format() const { return m_format; }
    void setFormat(const QString& format);
    double offset() const { return m_offset; }
    void setOffset(double offset);
    double multiplier() const { return m_multiplier; }
    void setMultiplier(double multiplier);
    bool directEdit() const { return m_directEdit; }
    void setDirectEdit(bool on) { m_directEdit = on; }
    int editMaxLength() const { return m_editMaxLength; }
    void setEditMaxLength(int length) { m_editMaxLength = length; }
    QString editInputMask() const { return m_editInputMask; }
    void setEditInputMask(const QString& mask) { m_editInputMask = mask; }
    QString editValidatorRegExp() const { return m_editValidatorRegExp; }
    void setEditValidatorRegExp(const QString& expression) { m_editValidatorRegExp = expression; }

    // What the control shows for its value.
    QString displayText() const;
    // The open direct-edit field; null when none.
    QLineEdit* editor() const { return m_editor; }
    const PointerGrab& pointerGrab() const { return m_grab; }

    void assignMemAPI() override;
    void updateMemAPI() override;
    void paintDoubleBuffer(QPainter& painter) override;
    const DoubleBuffer& doubleBuffer() const { return m_buffer; }

public slots:
    void startDirectEdit();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void acceptDirectEdit();
    void closeDirectEdit();

    DoubleBuffer m_buffer{this, this};
    PointerGrab m_grab;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    QString m_format = QStringLiteral("%.0f");
    QString m_safeFormat = QStringLiteral("%.0f");
    double m_offset = 0.0;
    double m_multiplier = 1.0;
    bool m_directEdit = false;
    int m_editMaxLength = 32767;
    QString m_editInputMask;
    QString m_editValidatorRegExp;
    SliderBinding m_binding{*this, *this};
    double m_dragRest = 0.0;
    int m_wheelRest = 0;
    QPointer<QLineEdit> m_editor;
};
