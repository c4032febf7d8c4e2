#include "editor/app/panels/PanelKit.h"

#include "editor/app/EditorConstants.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/skin/Skin.h"

#include <QPalette>

namespace PanelKit {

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

} // namespace PanelKit
