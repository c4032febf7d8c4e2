/*
 * Declares the spin button, a vertical QSlider whose value is written to memory through m_binding
 * on every change. Two invisible child buttons cover its upper and lower halves, take all mouse
 * input, and step by singleStep on the press and on each auto-repeat. The slider's own mouse
 * handlers ignore events. Painting goes through m_buffer, which picks the strip row from m_upShown
 * and m_downShown; a held lower half wins over the upper.
 */
#pragma once
// Up/down arrows bound to one number: the upper half steps up, the lower half
// steps down, each repeating while held; the wheel steps too. The picture is
// a three-row strip: idle, upper half held, lower half held.

#include "editor/memory/MemProxy.h"
#include "editor/widgets/DoubleBuffer.h"
#include "editor/widgets/SliderBinding.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QSlider>

class CSpinButton : public QSlider, public MemProxy, public DoubleBufferPaintable {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int imageCategories READ imageCategories WRITE setImageCategories)
    Q_PROPERTY(int category READ category WRITE setCategory)
    Q_PROPERTY(QString namedAddress READ getNamedAddress WRITE setNamedAddress)

public:
    explicit CSpinButton(QWidget* parent = nullptr);
    ~CSpinButton() override;

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    QPixmap combinedImage() const { return m_image; }
    void setCombinedImage(const QPixmap& image);
    int imageCategories() const { return m_categories; }
    void setImageCategories(int categories);
    int category() const { return m_category; }
    void setCategory(int category);

    // The invisible halves; null never.
    QAbstractButton* upButton() const { return m_up; }
    QAbstractButton* downButton() const { return m_down; }

    void assignMemAPI() override;
    void updateMemAPI() override;
    void paintDoubleBuffer(QPainter& painter) override;
    const DoubleBuffer& doubleBuffer() const { return m_buffer; }

public slots:
    void stepUp();
    void stepDown();

protected:
    bool event(QEvent* e) override;
    // Splits the height between the halves, with the lower half taking the odd pixel: a height of
    // 21 gives rows 0 to 9 for up and 10 to 20 for down.
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Runs one event-loop turn after each press or release, because scheduleStateCheck uses a
    // zero-delay timer. It repaints only when a half's down state differs from what is shown.
    void checkState();
    void scheduleStateCheck();

    DoubleBuffer m_buffer{this, this};
    QAbstractButton* m_up = nullptr;
    QAbstractButton* m_down = nullptr;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    QPixmap m_image;
    int m_categories = 1;
    int m_category = 0;
    bool m_upShown = false;
    bool m_downShown = false;
    // Declared after the halves and the image fields, so it is built after them.
    SliderBinding m_binding{*this, *this};
    // Wheel angle not yet making a full 120-unit notch; two 60-unit events give one step, on the
    // second.
    int m_wheelRest = 0;
};
