/*
 * A proxy style over Fusion that paints the editor's skin colours. Menus, the menu bar and scroll
 * bars are drawn this way for every widget. Kit widgets also get flat check boxes, radio buttons,
 * branch marks, row highlights and one-pixel frames. A widget counts as kit when it or an ancestor
 * up to its window is one of the two pop-up lists or carries KitProperty. The editor palette is
 * set both in standardPalette() and in polish(), so it applies either way the style's palette is
 * taken. Anything not handled here falls through to QProxyStyle.
 */
#include "editor/widgets/RemoteEditorStyle.h"

#include "editor/widgets/style/StyleMarks.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

RemoteEditorStyle::RemoteEditorStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

// Called on every draw and metric query, so the answer always follows the widget's current
// property and parents.
bool RemoteEditorStyle::isKitWidget(const QWidget* widget)
{
    // The walk checks the window itself, then stops, so a property outside the widget's own window
    // has no effect. A null widget gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (name == QLatin1String("CPopupListWidget") || name == QLatin1String("CPopupTreeWidget"))
            return true;
        if (w->property(KitProperty).toBool())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

namespace {

void applyEditorPalette(QPalette& palette)
{
    using S = RemoteEditorStyle;
    // Active and Inactive get the same colours, so the window losing focus does not change them.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, QColor(S::colorPaletteBase));
        palette.setColor(group, QPalette::Text, QColor(S::colorPaletteText));
        palette.setColor(group, QPalette::Highlight, QColor(S::colorPaletteHighlight));
        palette.setColor(group, QPalette::HighlightedText, QColor(S::colorPaletteHighlightedText));
    }
    // Disabled items keep the base and highlight colours; only their text turns to the menu's
    // disabled colour.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(S::colorPaletteBase));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(S::colorMenuDisableText));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(S::colorPaletteHighlight));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, QColor(S::colorMenuDisableText));
}

} // namespace

QPalette RemoteEditorStyle::standardPalette() const
{
    QPalette palette = QProxyStyle::standardPalette();
    applyEditorPalette(palette);
    return palette;
}

void RemoteEditorStyle::polish(QPalette& palette)
{
    applyEditorPalette(palette);
}

bool RemoteEditorStyle::drawKitPrimitive(PrimitiveElement element, const QStyleOption* option,
                                         QPainter* painter) const
{
    // The ink for marks follows the option's enabled state.
    const QRect r = option->rect;
    const bool enabled = option->state & State_Enabled;
    const QColor ink(enabled ? colorPaletteText : colorMenuDisableText);
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck: {
        // Centres an 11×11 box: for a 20×16 rect at 0,0 it starts at 4,2.
        const QRect box(r.left() + (r.width() - 11) / 2, r.top() + (r.height() - 11) / 2, 11, 11);
        painter->fillRect(box, QColor(colorPaletteBase));
        painter->setPen(QColor(colorListViewLine));
        painter->setBrush(Qt::NoBrush);
        // The rectangle shrinks by one because drawRect with a one-pixel pen covers one pixel
        // beyond it, so the outline stays inside the box.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        // The partly checked state shows the same check mark as the checked one.
        if (option->state & (State_On | State_NoChange))
            stylemarks::paintCentred(*painter, stylemarks::Mark::Check, box, ink);
        return true;
    }
    case PE_IndicatorRadioButton: {
        const QRect box(r.left() + (r.width() - 9) / 2, r.top() + (r.height() - 9) / 2, 9, 9);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QColor(colorListViewLine));
        painter->setBrush(QColor(colorPaletteBase));
        // The half-pixel inset puts the antialiased one-pixel ring on pixels inside the 9×9 box.
        painter->drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        if (option->state & State_On)
            stylemarks::paintCentred(*painter, stylemarks::Mark::Radio, box, ink);
        return true;
    }
    case PE_IndicatorBranch: {
        // Rows without children draw nothing, but true is returned, so Fusion draws no branch
        // lines for them either.
        if (!(option->state & State_Children))
            return true;
        const auto mark = (option->state & State_Open) ? stylemarks::Mark::BranchOpen : stylemarks::Mark::BranchClosed;
        const bool selected = option->state & State_Selected;
        stylemarks::paintCentred(*painter, mark, r, QColor(selected ? colorPaletteHighlightedText : colorPaletteText));
        return true;
    }
    case PE_PanelItemViewItem:
    case PE_PanelItemViewRow:
        // Unselected rows draw nothing and leave the view's background showing.
        if (option->state & State_Selected)
            painter->fillRect(r, QColor(colorPaletteHighlight));
        return true;
    case PE_Frame:
    case PE_FrameLineEdit:
        painter->setPen(QColor(colorPaletteFrame));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        return true;
    case PE_FrameFocusRect:
        // Kit widgets show no focus rectangle.
        return true;
    default:
        // False tells the caller to let Fusion draw the element.
        return false;
    }
}

void RemoteEditorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const
{
    // These menu elements are handled before the kit test, so they apply to every widget.
    switch (element) {
    case PE_PanelMenu:
        painter->fillRect(option->rect, QColor(colorMenuEnableBackground));
        return;
    case PE_FrameMenu:
        painter->setPen(QColor(colorScrollBarForeground));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    case PE_PanelMenuBar:
        painter->fillRect(option->rect, QColor(colorMenuBarEnableBackgorund));
        return;
    case PE_IndicatorMenuCheckMark:
        // The check mark takes the option's own Text colour, not the fixed ink used for kit
        // indicators.
        stylemarks::paintCentred(*painter, stylemarks::Mark::Check, option->rect, option->palette.color(QPalette::Text));
        return;
    default:
        break;
    }
    // Kit drawing is tried only for kit widgets, and an element it declines still reaches Fusion.
    if (isKitWidget(widget) && drawKitPrimitive(element, option, painter))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void RemoteEditorStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    switch (element) {
    case CE_MenuItem:
        drawMenuItem(option, painter, widget);
        return;
    case CE_MenuEmptyArea:
        painter->fillRect(option->rect, QColor(colorMenuEnableBackground));
        return;
    case CE_MenuBarItem:
        drawMenuBarItem(option, painter, widget);
        return;
    case CE_MenuBarEmptyArea:
        painter->fillRect(option->rect, QColor(colorMenuBarEnableBackgorund));
        return;
    case CE_ShapedFrame:
        // Kit widgets draw their shaped frames as the plain one-pixel PE_Frame; others keep
        // Fusion's frames.
        if (isKitWidget(widget)) {
            drawKitPrimitive(PE_Frame, option, painter);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void RemoteEditorStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                           QPainter* painter, const QWidget* widget) const
{
    // Every scroll bar is drawn by drawScrollBar, whether or not its widget is a kit widget.
    if (control == CC_ScrollBar) {
        drawScrollBar(option, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int RemoteEditorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // These metrics apply to every widget. Zero margins and spacing leave menus with only their
    // one-pixel panel edge.
    switch (metric) {
    case PM_ScrollBarExtent:
        return 11; // the width of the skin's scroll-bar arrows
    case PM_ScrollBarSliderMin:
        return 8;
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuBarPanelWidth:
    case PM_MenuBarVMargin:
    case PM_MenuBarHMargin:
    case PM_MenuBarItemSpacing:
        return 0;
    default:
        break;
    }
    // These sizes match the boxes drawn in drawKitPrimitive: 11 for check boxes, 9 for radio
    // buttons and 1 for the frame line.
    if (isKitWidget(widget)) {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
            return 11;
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 9;
        case PM_DefaultFrameWidth:
            return 1;
        default:
            break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int RemoteEditorStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                 QStyleHintReturn* returnData) const
{
    switch (hint) {
    // Non-transient scroll bars stay on screen instead of appearing only while scrolled, and a
    // triggered menu item does not blink.
    case SH_ScrollBar_Transient:
        return 0;
    case SH_Menu_FlashTriggeredItem:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
