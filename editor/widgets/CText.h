/*
 * Declares CText, whose setText and setAlignment hide QLabel's so that each change also dirties
 * the picture; event() hands each event to the buffer first, which consumes paint events.
 */
#pragma once
// A line of text in the skin's font, placed by its alignment.

#include "editor/widgets/DoubleBuffer.h"

#include <QLabel>

class CText : public QLabel, public DoubleBufferPaintable {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)

public:
    explicit CText(QWidget* parent = nullptr);
    explicit CText(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setAlignment(Qt::Alignment alignment);

    void paintDoubleBuffer(QPainter& painter) override;
    const DoubleBuffer& doubleBuffer() const { return m_buffer; }

protected:
    bool event(QEvent* e) override;

private:
    DoubleBuffer m_buffer{this, this};
};
