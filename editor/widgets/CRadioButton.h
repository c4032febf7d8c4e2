/*
 * Declares a radio button that is also bound to memory through MemProxy and draws itself into an
 * off-screen DoubleBuffer picture instead of painting directly. Its look comes from one combined
 * image, split by imageCategories with one category chosen, an optional down image, and an
 * alignment. The check follows onValue, and radioStateTrigger picks whether a click changes it on
 * press or on release. Memory reaches it through assignMemAPI, updateMemAPI and the checkUpdate
 * slot.
 */
#pragma once
// One choice of several: every radio button bound to the same value stands
// for one of its values (`onValue`); checking it writes that value, and the
// button whose value memory holds shows checked.

#include "editor/memory/MemProxy.h"
#include "editor/widgets/DoubleBuffer.h"

#include <QPixmap>
#include <QRadioButton>

class CRadioButton : public QRadioButton, public MemProxy, public DoubleBufferPaintable {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(TRadioStateTrigger radioStateTrigger READ radioStateTrigger WRITE setRadioStateTrigger)
    Q_PROPERTY(int onValue READ onValue WRITE setOnValue)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(bool hasDownImage READ hasDownImage WRITE setHasDownImage)
    Q_PROPERTY(int imageCategories READ imageCategories WRITE setImageCategories)
    Q_PROPERTY(int category READ category WRITE setCategory)
    Q_PROPERTY(QString namedAddress READ getNamedAddress WRITE setNamedAddress)

public:
    // The two moments a click can change the check; m_trigger starts at buttonRelease.
    enum TRadioStateTrigger { buttonRelease = 0, buttonPush = 1 };
    Q_ENUM(TRadioStateTrigger)

    explicit CRadioButton(QWidget* parent = nullptr);
    ~CRadioButton() override;

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    TRadioStateTrigger radioStateTrigger() const { return m_trigger; }
    void setRadioStateTrigger(TRadioStateTrigger trigger) { m_trigger = trigger; }
    int onValue() const { return m_onValue; }
    void setOnValue(int value) { m_onValue = value; }
    QPixmap combinedImage() const { return m_image; }
    void setCombinedImage(const QPixmap& image);
    bool hasDownImage() const { return m_hasDownImage; }
    void setHasDownImage(bool has);
    int imageCategories() const { return m_categories; }
    void setImageCategories(int categories);
    int category() const { return m_category; }
    void setCategory(int category);

    void assignMemAPI() override;
    void updateMemAPI() override;
    void paintDoubleBuffer(QPainter& painter) override;
    const DoubleBuffer& doubleBuffer() const { return m_buffer; }

public slots:
    void checkUpdate();

protected:
    // DoubleBuffer's convention is that events pass through eventDoubleBuffer before the base
    // class sees them.
    bool event(QEvent* e) override;
    // Qt asks hitButton whether a point counts as a click on the button.
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // QAbstractButton calls nextCheckState on each click to move the check on, so overriding it
    // lets this button decide what a click sets.
    void nextCheckState() override;

private:
    // Built with this widget as both the owner to repaint and the paintable that draws, so a
    // DoubleBuffer belongs to exactly one control; its copy is deleted.
    DoubleBuffer m_buffer{this, this};
    // Defaults: centred, one image category with category 0 chosen, and a down image present.
    Qt::Alignment m_alignment = Qt::AlignCenter;
    TRadioStateTrigger m_trigger = buttonRelease;
    int m_onValue = 0;
    QPixmap m_image;
    bool m_hasDownImage = true;
    int m_categories = 1;
    int m_category = 0;
    bool m_lastDown = false;
    bool m_lastChecked = false;
    bool m_toggledOnPress = false;
};
