/*
 * Gives the views' forms a named font drawn without antialiasing. It also sets a widget's label
 * and edit text colours so that active and inactive windows share one colour and a disabled widget
 * uses the other.
 */
#include "editor/app/views/FormText.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>

QFont skinFont(const char* family, int points)
{
    QFont font(QString::fromLatin1(family), points);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void setTextColours(QWidget* widget, const QColor& enabled, const QColor& disabled)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, enabled);
        palette.setColor(QPalette::Inactive, role, enabled);
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    widget->setPalette(palette);
}
