#pragma once
// Draws the skin's pictures from the table with QPainter, at any device pixel
// ratio: the picture has logical size × ratio pixels and carries the ratio,
// so widgets place it in logical pixels and it stays crisp on HiDPI screens.

#include "editor/widgets/skin/SkinTable.h"

#include <QImage>
#include <QRectF>

class QFont;
class QPainter;

namespace skin {

// The state a row of a strip shows.
enum class State { Off, On, Pressed };

// Row r of a strip with `rows` rows.
State stateOfRow(int rows, int row);

// The whole strip of an entry.
QImage paintStrip(const Entry& entry, qreal dpr);

// One cell; the painter's coordinates are logical pixels.
void paintCell(QPainter& p, const Entry& entry, const QRectF& cell, State state, int category);

// Parts, by the file that draws them.
void paintKey(QPainter& p, const Entry& e, const QRectF& r, State s, const Label& label, bool led);
void paintSpin(QPainter& p, const Entry& e, const QRectF& r, State s);
void paintLamp(QPainter& p, const Entry& e, const QRectF& r);
void paintMark(QPainter& p, const Entry& e, const QRectF& r, const Label& label);
void paintField(QPainter& p, const Entry& e, const QRectF& r, State s);
void paintProgress(QPainter& p, const Entry& e, const QRectF& r);
void paintGlow(QPainter& p, const Entry& e, const QRectF& r);
void paintScrollArrow(QPainter& p, const Entry& e, const QRectF& r, State s, const Label& label);
void paintCursor(QPainter& p, const Entry& e, const QRectF& r);
void paintGlyph(QPainter& p, Glyph glyph, const QRectF& r, const QColor& color);

void paintWindowBackground(QPainter& p, const Entry& e, const QRectF& r);
void paintViewBackground(QPainter& p, const Entry& e, const QRectF& r);
void paintPanelBackground(QPainter& p, const Entry& e, const QRectF& r);
void paintPicture(QPainter& p, const Entry& e, const QRectF& r, const Label& label);
void paintDisplay(QPainter& p, const Entry& e, const QRectF& r);
void paintDisplayFrame(QPainter& p, const Entry& e, const QRectF& r);
void paintTab(QPainter& p, const Entry& e, const QRectF& r, const Label& label);

// A skin font (one of the mapped family names) at a pixel size, shrunk until
// the text fits the width.
QFont fittingFont(const char* family, int pixelSize, bool bold, const QString& text, qreal width);

} // namespace skin
