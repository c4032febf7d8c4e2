#pragma once
// A green outline shown for a moment over part of a widget, to point at
// something that just changed there. It removes itself; while the user still
// holds a mouse button on it, it waits without the outline until they let go.

#include <QColor>
#include <QLabel>

namespace zeno {
class Clock;
class ClockTimer;
} // namespace zeno

class FlashFrame : public QLabel {
    Q_OBJECT
public:
    static const QColor FrameColor;
    static constexpr int kShowMs = 500;
    static constexpr int kRecheckMs = 100;

    // Flashes over `rect` of `widget` (the whole widget for an empty rect) and
    // returns the frame, which deletes itself when done. Null for no widget.
    static FlashFrame* start(QWidget* widget, const QRect& rect = QRect());
    // The clock later frames time themselves on (the steady clock unless
    // set); null puts the steady clock back.
    static void setClock(zeno::Clock* clock);

    ~FlashFrame() override;

private:
    FlashFrame(QWidget* widget, const QRect& area, zeno::Clock& clock);
    void timeUp();

    zeno::ClockTimer* m_timer = nullptr;
    bool m_waiting = false;
};
