/*
 * The button joins the Qt push button with the memory binding and double-buffered painting.
 * Setters that change the look also call updateDoubleBuffer, while the trigger and value setters
 * only store. m_lastDown and m_lastChecked hold the state checkUpdate saw last. m_toggledOnPress
 * carries a toggle made at the press over to nextCheckState.
 */
#pragma once
// A two-state button bound to one value: checked writes `onValue`, unchecked
// writes `offValue`. It draws itself from a strip of off, on and (optionally)
// pressed pictures, one column per category.

#include "editor/memory/MemProxy.h"
#include "editor/widgets/DoubleBuffer.h"

#include <QPixmap>
#include <QPushButton>

class COnOffButton : public QPushButton, public MemProxy, public DoubleBufferPaintable {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(TOnOffStateTrigger onStateTrigger READ onStateTrigger WRITE setOnStateTrigger)
    Q_PROPERTY(TOnOffStateTrigger offStateTrigger READ offStateTrigger WRITE setOffStateTrigger)
    Q_PROPERTY(int onValue READ onValue WRITE setOnValue)
    Q_PROPERTY(int offValue READ offValue WRITE setOffValue)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(bool hasDownImage READ hasDownImage WRITE setHasDownImage)
    Q_PROPERTY(int imageCategories READ imageCategories WRITE setImageCategories)
    Q_PROPERTY(int category READ category WRITE setCategory)
    Q_PROPERTY(QString namedAddress READ getNamedAddress WRITE setNamedAddress)

public:
    // What turns the button on (or off): letting go of it, or pressing it.
    enum TOnOffStateTrigger { buttonRelease = 0, buttonPush = 1 };
    // Registers the enum with the meta-object system so the trigger properties can use its names.
    Q_ENUM(TOnOffStateTrigger)

    explicit COnOffButton(QWidget* parent = nullptr);
    ~COnOffButton() override;

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    TOnOffStateTrigger onStateTrigger() const { return m_onTrigger; }
    // Read at the next left press; a press already under way is not affected.
    void setOnStateTrigger(TOnOffStateTrigger trigger) { m_onTrigger = trigger; }
    TOnOffStateTrigger offStateTrigger() const { return m_offTrigger; }
    void setOffStateTrigger(TOnOffStateTrigger trigger) { m_offTrigger = trigger; }
    int onValue() const { return m_onValue; }
    // Changing onValue or offValue neither writes memory nor re-checks the button; the new value
    // is used from the next state change or memory update.
    void setOnValue(int value) { m_onValue = value; }
    int offValue() const { return m_offValue; }
    void setOffValue(int value) { m_offValue = value; }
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
    // A public slot that repeated calls cannot harm, because unchanged states return early.
    void checkUpdate();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void nextCheckState() override;

private:
    // Built with this button as both arguments; event() hands each event to it before the push
    // button sees it.
    DoubleBuffer m_buffer{this, this};
    Qt::Alignment m_alignment = Qt::AlignCenter;
    // Both triggers default to release, so by default the button toggles like any checkable Qt
    // button.
    TOnOffStateTrigger m_onTrigger = buttonRelease;
    TOnOffStateTrigger m_offTrigger = buttonRelease;
    int m_onValue = 1;
    int m_offValue = 0;
    QPixmap m_image;
    // Passed to strip::rowCount and strip::buttonRow to choose the row of the strip that is drawn.
    bool m_hasDownImage = true;
    int m_categories = 1;
    // Passed with m_categories to strip::columnFor to choose the column that is drawn.
    int m_category = 0;
    // Both start false, like a new unchecked button that is not down.
    bool m_lastDown = false;
    bool m_lastChecked = false;
    // The press already toggled the button: its release must not toggle back.
    bool m_toggledOnPress = false;
};
