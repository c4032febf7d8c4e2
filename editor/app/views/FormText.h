#pragma once
// Text settings the views' forms share: the skin's bitmap-like fonts are drawn
// without antialiasing, and a text keeps its colours when its window is not
// active.

class QColor;
class QFont;
class QWidget;

QFont skinFont(const char* family, int points);
void setTextColours(QWidget* widget, const QColor& enabled, const QColor& disabled);
