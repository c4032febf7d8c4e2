/*
 * A focusable QLabel that draws its text into the DoubleBuffer picture; changing the text or
 * alignment marks that picture out of date.
 */
#include "editor/widgets/CText.h"

#include <QPainter>

CText::CText(QWidget* parent) : QLabel(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

CText::CText(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CText::setText(const QString& text)
{
    // The same text returns early, so the picture is not redrawn.
    if (text == QLabel::text())
        return;
    QLabel::setText(text);
    m_buffer.updateDoubleBuffer();
}

void CText::setAlignment(Qt::Alignment alignment)
{
    QLabel::setAlignment(alignment);
    m_buffer.updateDoubleBuffer();
}

void CText::paintDoubleBuffer(QPainter& painter)
{
    painter.drawText(rect(), int(alignment()), text());
}

bool CText::event(QEvent* e)
{
    return m_buffer.eventDoubleBuffer(e) || QLabel::event(e);
}
