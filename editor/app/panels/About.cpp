/*
 * Builds the About overlay: the panel plate, three text lines (name and version, notice,
 * keyboards) and a close key that Escape presses.
 */
#include "editor/app/panels/About.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorText.h"
#include "editor/app/panels/PanelKit.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/skin/Skin.h"

About::About(EditorWindowServices* window)
    : EditorOverlap(window->overlayHost(), window->windowWidget(), true)
{
    setWindowTitle(QString::fromLatin1(EditorName));
    resize(PanelKit::kPanelWidth, PanelKit::kPanelHeight);
    setBackgroundPixmap(Skin::pixmap(QStringLiteral("panel.about")));
    const QStringList lines{
        QString::fromLatin1(kVersionLine),
        QStringLiteral("Copyright (C) Velmor Corporation. All rights reserved."),
        QStringLiteral("Made for the ZenoA and ZenoB keyboards."),
    };
    // The lines sit at y 170, 192 and 214, each 16 pixels high and 400 wide.
    int y = 170;
    for (const QString& line : lines) {
        m_lines.append(PanelKit::text(this, line, QRect(21, y, 400, 16)));
        y += 22;
    }
    m_close = PanelKit::key(this, "button.closePanel", PanelKit::kCloseKeyX, PanelKit::kCloseKeyY);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    installShortcut(QStringLiteral("Escape"), [this] { emulateButtonPressing(m_close); });
    // The window font is applied after all text is placed.
    adjustFont(this);
}

// The texts in the order they are shown, as the CText widgets now hold them.
QStringList About::lines() const
{
    QStringList out;
    for (const CText* line : m_lines)
        out.append(line->text());
    return out;
}
