/*
 * Builds the stock pieces of a dialog panel as children of a parent: skin keys, fixed-font labels,
 * a hidden error sign with its text, and sliding light-strip frames whose position the caller
 * keeps in an int. WaitCursor pairs each override cursor it pushes with exactly one restore.
 */
#include "editor/app/panels/PanelKit.h"

#include "editor/app/EditorConstants.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/skin/Skin.h"
#include "editor/widgets/skin/SkinTable.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>

namespace PanelKit {

// The key's size is the skin's cell size for the picture, so only its top-left corner comes from
// the caller; it never takes keyboard focus.
COnOffButton* key(QWidget* parent, const char* picture, int x, int y)
{
    const QString name = QString::fromLatin1(picture);
    auto* button = new COnOffButton(parent);
    button->setCombinedImage(Skin::pixmap(name));
    button->setHasDownImage(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(QRect(QPoint(x, y), Skin::cellSize(name)));
    return button;
}

CText* text(QWidget* parent, const QString& line, const QRect& where, bool centred)
{
    auto* label = new CText(line, parent);
    QFont font(QString::fromLatin1(FontEBM8));
    font.setPointSize(8);
    font.setStyleStrategy(QFont::NoAntialias);
    label->setFont(font);
    // Light on the panels' dark plate.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(220, 220, 220));
    label->setPalette(palette);
    label->setAlignment(centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    label->setGeometry(where);
    return label;
}

ErrorLines errorLines(QWidget* parent, const QRect& sign, const QRect& text)
{
    ErrorLines lines;
    lines.sign = new QLabel(parent);
    lines.sign->setObjectName(QStringLiteral("lblError"));
    lines.sign->setPixmap(Skin::pixmap(QStringLiteral("icon.error")));
    lines.sign->setGeometry(sign);
    lines.text = new QLabel(parent);
    lines.text->setObjectName(QStringLiteral("txtError"));
    lines.text->setWordWrap(true);
    lines.text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lines.text->setGeometry(text);
    QPalette palette = lines.text->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, QColor(skin::colors::text));
    lines.text->setPalette(palette);
    lines.sign->hide();
    lines.text->hide();
    return lines;
}

QPixmap ledStripFrame(const QSize& size, qreal ratio, int stepWidth, int* step)
{
    const QPixmap strip = Skin::pixmap(QStringLiteral("progress"), ratio);
    const int w = int(strip.deviceIndependentSize().width());
    // Worked example: a 40-pixel strip with stepWidth 4 at step 0 gives x = 0 - 40 + 4 = -36, so
    // only the strip's last 4 pixels show at the left edge; each later step moves it 4 pixels
    // further right.
    const int x = *step * stepWidth - w + stepWidth;
    QPixmap frame(size * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    {
        QPainter painter(&frame);
        painter.drawPixmap(x, 0, strip);
    }
    *step = x + stepWidth < size.width() ? *step + 1 : 0;
    return frame;
}

void WaitCursor::set(bool wait)
{
    // Override cursors stack, so this guard keeps one WaitCursor from pushing twice or restoring a
    // cursor it never set.
    if (wait == m_on)
        return;
    m_on = wait;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace PanelKit
