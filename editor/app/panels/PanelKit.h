#pragma once
// The pieces every dialog panel is laid out from: its skin ground, keys
// and lines of text in the skin's bitmap font.

#include <QRect>
#include <QString>

class COnOffButton;
class CText;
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
} // namespace PanelKit
