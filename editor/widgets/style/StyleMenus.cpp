// Menus and menu bars of the application style.
#include "editor/widgets/RemoteEditorStyle.h"
#include "editor/widgets/style/StyleMarks.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

// The mark area starts 1 pixel in from the item's left edge; TextLeft places the label just past
// this column.
constexpr int CheckColumn = 16; // room for the check or radio mark
constexpr int TextLeft = 18;
// Subtracted from the text area as well, so right-aligned shortcuts end before the submenu arrow.
constexpr int ArrowColumn = 14; // room for a submenu arrow
// Added to the measured width only when the menu reserves room for shortcuts.
constexpr int ShortcutGap = 16;

struct Colors {
    QColor background;
    QColor text;
};

// The order of these tests matters: disabled wins over everything, then selected and sunken
// together, then selected alone, and otherwise enabled.
Colors menuColors(const QStyleOptionMenuItem& item)
{
    using S = RemoteEditorStyle;
    if (!(item.state & QStyle::State_Enabled))
        return {QColor(S::colorMenuDisableBackground), QColor(S::colorMenuDisableText)};
    if ((item.state & QStyle::State_Selected) && (item.state & QStyle::State_Sunken))
        return {QColor(S::colorMenuSunkenBackground), QColor(S::colorMenuSunkenText)};
    if (item.state & QStyle::State_Selected)
        return {QColor(S::colorMenuSelectBackground), QColor(S::colorMenuSelectText)};
    return {QColor(S::colorMenuEnableBackground), QColor(S::colorMenuEnableText)};
}

Colors menuBarColors(const QStyleOptionMenuItem& item)
{
    using S = RemoteEditorStyle;
    if (!(item.state & QStyle::State_Enabled))
        return {QColor(S::colorMenuBarDisableBackgorund), QColor(S::colorMenuBarDisableText)};
    // Unlike menu items, either flag on its own picks the selected colours for a bar title.
    if (item.state & (QStyle::State_Selected | QStyle::State_Sunken))
        return {QColor(S::colorMenuBarSelectBackground), QColor(S::colorMenuBarSelectText)};
    return {QColor(S::colorMenuBarEnableBackgorund), QColor(S::colorMenuBarEnableText)};
}

} // namespace

// Never shrinks a font, only raises it to MenuTextPixels. A font set in points reports pixelSize()
// <= 0, so its metrics height stands in for the comparison. Setting a pixel size replaces any
// point size.
QFont RemoteEditorStyle::menuTextFont(const QFont& menuFont)
{
    QFont font = menuFont;
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    if (pixels < MenuTextPixels)
        font.setPixelSize(MenuTextPixels);
    return font;
}

void RemoteEditorStyle::drawMenuItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // Options that are not menu items go to the base style unchanged.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item) {
        QProxyStyle::drawControl(CE_MenuItem, option, painter, widget);
        return;
    }
    const QRect r = item->rect;
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // A separator is a 1-pixel line in the disabled-text colour, drawn at the vertical centre
        // and inset 4 pixels on each side.
        painter->fillRect(r, QColor(colorMenuEnableBackground));
        const int y = r.center().y();
        painter->fillRect(QRect(r.left() + 4, y, r.width() - 8, 1), QColor(colorMenuDisableText));
        return;
    }
    const Colors colors = menuColors(*item);
    painter->fillRect(r, colors.background);

    const QRect markArea(r.left() + 1, r.top(), CheckColumn, r.height());
    // The mark is drawn only for checked, checkable items: exclusive ones get the radio dot, the
    // rest get the check.
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
        const auto mark = item->checkType == QStyleOptionMenuItem::Exclusive ? stylemarks::Mark::Radio
                                                                             : stylemarks::Mark::Check;
        stylemarks::paintCentred(*painter, mark, markArea, colors.text);
    }

    QString label = item->text;
    QString shortcut;
    // The shortcut is the part after the first tab. It is split off so it can be drawn
    // right-aligned in the same area as the label.
    const qsizetype tab = label.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        shortcut = label.mid(tab + 1);
        label = label.left(tab);
    }
    // Saving and restoring keeps this font and pen from leaking into the arrow drawing and later
    // items.
    painter->save();
    painter->setFont(menuTextFont(item->font));
    painter->setPen(colors.text);
    const QRect textArea(r.left() + TextLeft, r.top(), r.width() - TextLeft - ArrowColumn, r.height());
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    // '&' mnemonics are underlined only when the style hint asks for it; otherwise they are
    // hidden, not shown literally.
    flags |= styleHint(SH_UnderlineShortcut, item, widget) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    painter->drawText(textArea, flags | Qt::AlignLeft, label);
    if (!shortcut.isEmpty())
        painter->drawText(textArea, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, shortcut);
    painter->restore();

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The arrow goes in the rightmost ArrowColumn pixels, 2 narrower, using the right-pointing
        // closed-branch mark.
        const QRect arrow(r.right() - ArrowColumn + 1, r.top(), ArrowColumn - 2, r.height());
        stylemarks::paintCentred(*painter, stylemarks::Mark::BranchClosed, arrow, colors.text);
    }
}

void RemoteEditorStyle::drawMenuBarItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item) {
        QProxyStyle::drawControl(CE_MenuBarItem, option, painter, widget);
        return;
    }
    const Colors colors = menuBarColors(*item);
    painter->fillRect(item->rect, colors.background);
    painter->save();
    // The bar does not pass its font in the option; its titles use its own.
    painter->setFont(widget ? widget->font() : item->font);
    painter->setPen(colors.text);
    int flags = Qt::AlignCenter | Qt::TextSingleLine;
    flags |= styleHint(SH_UnderlineShortcut, item, widget) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    painter->drawText(item->rect, flags, item->text);
    painter->restore();
}

QSize RemoteEditorStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                          const QWidget* widget) const
{
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        if (type == CT_MenuItem) {
            // A separator's 5 pixels of height hold its centred 1-pixel line.
            if (item->menuItemType == QStyleOptionMenuItem::Separator)
                return QSize(size.width(), 5);
            // The menu measured the entry in its own font; it is drawn in
            // the menu text font, so the width grows with the text.
            const QFontMetrics given(item->font);
            const QFontMetrics metrics(menuTextFont(item->font));
            QString text = item->text;
            text.replace(QLatin1Char('\t'), QLatin1Char(' '));
            // At least 1, so an empty text cannot divide by zero.
            const int givenWidth = std::max(1, given.horizontalAdvance(text));
            // Scales the given width by the ratio of text advances, and never below the given
            // width. For example, a width of 60, a given advance of 50 and a menu-font advance of
            // 60 give 60 * 60 / 50 = 72.
            const int width = size.width() * std::max(givenWidth, metrics.horizontalAdvance(text)) / givenWidth;
            const int shortcut = item->reservedShortcutWidth > 0 ? ShortcutGap : 0;
            // Height is the text height plus 4, but never less than 15 pixels.
            return QSize(width + TextLeft + ArrowColumn + shortcut, std::max(metrics.height() + 4, 15));
        }
        if (type == CT_MenuBarItem)
            return QSize(size.width() + 6, size.height() + 2);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}
