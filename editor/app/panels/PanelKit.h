#pragma once
// The pieces every dialog panel is laid out from: its skin ground, keys
// and lines of text in the skin's bitmap font.

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

class COnOffButton;
class CText;
class QLabel;
class QWidget;

namespace PanelKit {
inline constexpr int kPanelWidth = 442;
inline constexpr int kPanelHeight = 402;
// The close key at the top right of the panel's plate.
inline constexpr int kCloseKeyX = 392;
inline constexpr int kCloseKeyY = 116;

// A key drawn from a skin strip, placed with its top-left at `at`.
COnOffButton* key(QWidget* parent, const char* picture, int x, int y);
// A line of text in "Velmor EBM 8", 8 points, without antialiasing.
CText* text(QWidget* parent, const QString& line, const QRect& where, bool centred = true);

// The error sign ("lblError") and the word-wrapped reason beside it
// ("txtError") of a panel whose run failed, hidden until shown.
struct ErrorLines {
    QLabel* sign;
    QLabel* text;
};
ErrorLines errorLines(QWidget* parent, const QRect& sign, const QRect& text);

// One frame of the light strip that slides right across a busy panel by
// `stepWidth` pixels a tick: the frame for `*step`, which is then moved on
// (back to 0 once the strip has crossed a label of `size`).
QPixmap ledStripFrame(const QSize& size, qreal ratio, int stepWidth, int* step);

// The busy pointer for as long as it is set (and no longer than the panel
// that sets it lives).
class WaitCursor {
public:
    WaitCursor() = default;
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() { set(false); }
    void set(bool wait);

private:
    bool m_on = false;
};
} // namespace PanelKit
