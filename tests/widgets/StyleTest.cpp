// The application style: its palette, menu and menu-bar colours by state,
// scroll bars, and the kit-only marks.
#include "editor/widgets/RemoteEditorStyle.h"
#include "editor/widgets/skin/Skin.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionMenuItem>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Each of the three colour channels must be within the tolerance. Alpha is ignored, so a
// transparent premultiplied pixel reads as black here.
bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// True if any pixel of the area, edges included, is near the colour; the scan stops at the first
// match.
bool contains(const QImage& image, const QRect& area, const QColor& color, int tolerance = 12)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance))
                return true;
    return false;
}

QImage blank(QSize size)
{
    // The image is filled transparent, so anything the style leaves unpainted reads back with
    // alpha 0.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Each constant is compared with its RGB triple through QColor. QColor(QRgb) drops the alpha byte,
// so only the colour channels are checked.
TEST(RemoteEditorStyleTest, PaletteConstantsHaveTheTableValues)
{
    struct Case {
        const char* role;
        QRgb value;
        int r, g, b;
    };
    using S = RemoteEditorStyle;
    const Case cases[] = {
        {"colorPaletteBase", S::colorPaletteBase, 153, 153, 153},
        {"colorPaletteText", S::colorPaletteText, 24, 15, 2},
        {"colorPaletteHighlightedText", S::colorPaletteHighlightedText, 0, 204, 0},
        {"colorPaletteFrame", S::colorPaletteFrame, 255, 255, 255},
        {"colorScrollBarBackground", S::colorScrollBarBackground, 102, 102, 102},
        {"colorMenuBarEnableBackgorund", S::colorMenuBarEnableBackgorund, 35, 35, 35},
        {"colorMenuBarEnableText", S::colorMenuBarEnableText, 220, 220, 220},
        {"colorMenuBarDisableText", S::colorMenuBarDisableText, 102, 102, 102},
        {"colorMenuSunkenBackground", S::colorMenuSunkenBackground, 0, 0, 0},
        {"colorMenuSelectBackground", S::colorMenuSelectBackground, 24, 15, 2},
        {"colorMenuSelectText", S::colorMenuSelectText, 0, 204, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(QColor(c.value), QColor(c.r, c.g, c.b));
    }
}

TEST(RemoteEditorStyleTest, StandardPaletteCarriesTheEditorRoles)
{
    RemoteEditorStyle style;
    // The editor colours must come from standardPalette itself, without the style being installed
    // on an application.
    const QPalette palette = style.standardPalette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Base), QColor(153, 153, 153));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text), QColor(24, 15, 2));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight), QColor(24, 15, 2));
    // Checked in the Inactive group as well, so the green highlighted text also holds in a window
    // without focus.
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::HighlightedText), QColor(0, 204, 0));
}

TEST(RemoteEditorStyleTest, BaseIsFusion)
{
    RemoteEditorStyle style;
    ASSERT_NE(style.baseStyle(), nullptr);
    // The name is compared in lower case, so its capitalisation does not matter.
    EXPECT_EQ(style.baseStyle()->name().toLower(), QStringLiteral("fusion"));
}

TEST(RemoteEditorStyleTest, MenuItemsOfAGrabbedMenuShowTheirStateColours)
{
    RemoteEditorStyle style;
    QMenu menu;
    menu.setStyle(&style);
    QAction* enabled = menu.addAction(QStringLiteral("Enabled item"));
    QAction* disabled = menu.addAction(QStringLiteral("Disabled item"));
    disabled->setEnabled(false);
    QAction* selected = menu.addAction(QStringLiteral("Selected item"));
    // With WA_DontShowOnScreen the menu lays out and paints for grab() without appearing on
    // screen.
    menu.setAttribute(Qt::WA_DontShowOnScreen);
    menu.popup(QPoint(0, 0));
    // The action is made active after popup so that the grab shows it in its selected state.
    menu.setActiveAction(selected);
    const QImage image = menu.grab().toImage();
    menu.hide();

    struct Case {
        const char* what;
        QAction* action;
        QColor background, text;
    };
    for (const Case& c : {Case{"enabled", enabled, QColor(153, 153, 153), QColor(24, 15, 2)},
                          Case{"disabled", disabled, QColor(153, 153, 153), QColor(102, 102, 102)},
                          Case{"selected", selected, QColor(24, 15, 2), QColor(0, 204, 0)}}) {
        SCOPED_TRACE(c.what);
        const QRect r = menu.actionGeometry(c.action);
        ASSERT_FALSE(r.isEmpty());
        // The background is sampled two pixels inside the row's right end, away from the label
        // text.
        EXPECT_EQ(image.pixelColor(r.right() - 2, r.center().y()), c.background);
        EXPECT_TRUE(contains(image, r, c.text, 10));
    }
    // Only the enabled rows use the dark text.
    EXPECT_FALSE(contains(image, menu.actionGeometry(disabled), QColor(24, 15, 2), 10));
}

TEST(RemoteEditorStyleTest, MenuAndMenuBarItemColoursByState)
{
    RemoteEditorStyle style;
    QWidget host;
    using St = QStyle::StateFlag;
    struct Case {
        const char* what;
        QStyle::ControlElement element;
        QStyle::State state;
        QColor background, text;
    };
    // A sunken, selected menu item goes black with green text. A selected menu-bar item keeps the
    // dark bar background, and only its text turns green.
    const Case cases[] = {
        {"menu enabled", QStyle::CE_MenuItem, St::State_Enabled, {153, 153, 153}, {24, 15, 2}},
        {"menu disabled", QStyle::CE_MenuItem, St::State_None, {153, 153, 153}, {102, 102, 102}},
        {"menu selected", QStyle::CE_MenuItem, St::State_Enabled | St::State_Selected, {24, 15, 2}, {0, 204, 0}},
        {"menu sunken", QStyle::CE_MenuItem, St::State_Enabled | St::State_Selected | St::State_Sunken, {0, 0, 0},
         {0, 204, 0}},
        {"bar enabled", QStyle::CE_MenuBarItem, St::State_Enabled, {35, 35, 35}, {220, 220, 220}},
        {"bar disabled", QStyle::CE_MenuBarItem, St::State_None, {35, 35, 35}, {102, 102, 102}},
        {"bar selected", QStyle::CE_MenuBarItem, St::State_Enabled | St::State_Selected, {35, 35, 35}, {0, 204, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStyleOptionMenuItem option;
        // initFrom takes palette and font from the host, then the case's flags replace the state.
        // The disabled cases therefore lack State_Enabled entirely.
        option.initFrom(&host);
        option.state = c.state;
        option.rect = QRect(0, 0, 120, 18);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.text = QStringLiteral("MMMM");
        // A large bold font gives the text enough pixels for contains() to find its colour.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        font.setBold(true);
        option.font = font;
        QImage image = blank(option.rect.size());
        QPainter p(&image);
        style.drawControl(c.element, &option, &p, &host);
        p.end();
        // Two points away from the text, top left and bottom right, must both show the case's
        // background.
        EXPECT_EQ(image.pixelColor(2, 2), c.background);
        EXPECT_EQ(image.pixelColor(117, 15), c.background);
        EXPECT_TRUE(contains(image, option.rect, c.text, 10));
    }
}

TEST(RemoteEditorStyleTest, CheckedMenuItemsShowTheirMark)
{
    RemoteEditorStyle style;
    QWidget host;
    for (const auto type : {QStyleOptionMenuItem::NonExclusive, QStyleOptionMenuItem::Exclusive}) {
        SCOPED_TRACE(type);
        QStyleOptionMenuItem option;
        option.initFrom(&host);
        option.state = QStyle::State_Enabled;
        option.rect = QRect(0, 0, 120, 18);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.checkType = type;
        QImage unchecked = blank(option.rect.size());
        QImage checked = blank(option.rect.size());
        option.checked = false;
        {
            QPainter p(&unchecked);
            style.drawControl(QStyle::CE_MenuItem, &option, &p, &host);
        }
        option.checked = true;
        {
            QPainter p(&checked);
            style.drawControl(QStyle::CE_MenuItem, &option, &p, &host);
        }
        // No text is set, so dark ink in the leftmost 17 columns can only come from the check
        // mark. It must appear when checked and be absent when unchecked.
        const QRect markColumn(0, 0, 17, 18);
        EXPECT_FALSE(contains(unchecked, markColumn, QColor(24, 15, 2), 4));
        EXPECT_TRUE(contains(checked, markColumn, QColor(24, 15, 2), 4));
    }
}

TEST(RemoteEditorStyleTest, ScrollBarTrackSliderAndHighlightedArrow)
{
    // The empty override folder keeps picture files from changing the drawn arrow. The default
    // folder is restored at the end.
    QTemporaryDir noOverrides;
    Skin::setOverrideDirectory(noOverrides.path());
    RemoteEditorStyle style;
    QScrollBar bar(Qt::Vertical);
    bar.setStyle(&style);
    bar.setRange(0, 100);
    bar.setPageStep(10);
    bar.setValue(0);
    bar.resize(11, 200);
    // The extent must match the 11-pixel width the bar is given.
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &bar), 11);

    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.rect = QRect(0, 0, 11, 200);
    option.orientation = Qt::Vertical;
    option.maximum = 100;
    option.pageStep = 10;
    option.singleStep = 1;
    // SC_All asks for every part of the bar, so the track, slider and arrows are all drawn.
    option.subControls = QStyle::SC_All;
    QImage normal = blank(option.rect.size());
    {
        QPainter p(&normal);
        style.drawComplexControl(QStyle::CC_ScrollBar, &option, &p, &bar);
    }
    const QRect slider = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    const QRect up = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, &bar);
    ASSERT_FALSE(slider.isEmpty());
    // At value 0 with a page step of 10 the slider sits at the top, so the point at y 150 is bare
    // track.
    EXPECT_EQ(normal.pixelColor(slider.center()), QColor(24, 15, 2));
    EXPECT_EQ(normal.pixelColor(5, 150), QColor(102, 102, 102)); // track below the slider
    EXPECT_FALSE(contains(normal, up, QColor(0, 204, 0), 40));

    // Marking the up arrow as the active sub-control and the state as sunken draws it pressed.
    // Only then must green appear inside the arrow's rectangle.
    option.activeSubControls = QStyle::SC_ScrollBarSubLine;
    option.state |= QStyle::State_Sunken;
    QImage pressed = blank(option.rect.size());
    {
        QPainter p(&pressed);
        style.drawComplexControl(QStyle::CC_ScrollBar, &option, &p, &bar);
    }
    EXPECT_TRUE(contains(pressed, up, QColor(0, 204, 0), 40));
    Skin::resetOverrideDirectory();
}

// Each of the two popup object names and the kit property marks a widget as kit. The list's
// viewport is recognised as kit too, while a plain tree and a null pointer are not.
TEST(RemoteEditorStyleTest, KitIsRecognisedByObjectNameAndAncestry)
{
    QListWidget list;
    list.setObjectName(QStringLiteral("CPopupListWidget"));
    QTreeWidget tree;
    tree.setObjectName(QStringLiteral("CPopupTreeWidget"));
    QTreeWidget plain;
    QWidget marked;
    marked.setProperty(RemoteEditorStyle::KitProperty, true);
    EXPECT_TRUE(RemoteEditorStyle::isKitWidget(&list));
    EXPECT_TRUE(RemoteEditorStyle::isKitWidget(list.viewport()));
    EXPECT_TRUE(RemoteEditorStyle::isKitWidget(&tree));
    EXPECT_TRUE(RemoteEditorStyle::isKitWidget(&marked));
    EXPECT_FALSE(RemoteEditorStyle::isKitWidget(&plain));
    EXPECT_FALSE(RemoteEditorStyle::isKitWidget(nullptr));
}

TEST(RemoteEditorStyleTest, BranchArrowsAreDrawnForTheKitOnly)
{
    RemoteEditorStyle style;
    QTreeWidget kit;
    kit.setObjectName(QStringLiteral("CPopupTreeWidget"));
    QTreeWidget plain;
    QStyleOption option;
    option.rect = QRect(0, 0, 10, 10);
    // State_Children is set so that the branch has an arrow to draw.
    option.state = QStyle::State_Children | QStyle::State_Enabled;
    const QColor ink(24, 15, 2);

    // Closed: an arrow pointing right, 7 wide and 10 high, its tip at the
    // right; its base column is full height.
    QImage closed = blank(option.rect.size());
    {
        QPainter p(&closed);
        style.drawPrimitive(QStyle::PE_IndicatorBranch, &option, &p, &kit);
    }
    // Open: pointing down, 10 wide and 7 high, its wide edge at the top.
    option.state |= QStyle::State_Open;
    QImage open = blank(option.rect.size());
    {
        QPainter p(&open);
        style.drawPrimitive(QStyle::PE_IndicatorBranch, &option, &p, &kit);
    }
    // A 7-high arrow in the 10-pixel box starts (10 − 7) / 2 = 1 pixel down. The sample is taken
    // one row further in, on its wide edge.
    const int openTop = (10 - 7) / 2;
    EXPECT_EQ(open.pixelColor(0, openTop + 1), ink);       // left end of the wide edge
    EXPECT_EQ(open.pixelColor(9, openTop + 1), ink);       // right end
    EXPECT_EQ(open.pixelColor(0, openTop + 5).alpha(), 0); // narrow near the tip
    const int closedLeft = (10 - 7) / 2;
    EXPECT_EQ(closed.pixelColor(closedLeft + 1, 0), ink);
    EXPECT_EQ(closed.pixelColor(closedLeft + 1, 9), ink);
    // Five columns in from the closed arrow's left edge it has narrowed toward its tip, so the top
    // row is empty there.
    EXPECT_EQ(closed.pixelColor(closedLeft + 5, 0).alpha(), 0);

    QImage fusion = blank(option.rect.size());
    {
        QPainter p(&fusion);
        style.drawPrimitive(QStyle::PE_IndicatorBranch, &option, &p, &plain);
    }
    // The same option drawn for a tree that is not kit must give a different picture from the
    // kit's arrow.
    EXPECT_NE(fusion, open);
}

TEST(RemoteEditorStyleTest, CheckBoxInTheKitShowsTheMarkOnlyWhenChecked)
{
    RemoteEditorStyle style;
    QListWidget kit;
    kit.setObjectName(QStringLiteral("CPopupListWidget"));
    QStyleOption option;
    option.rect = QRect(0, 0, 13, 13);
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        // The state is either State_On or State_Off. The box fill at (2, 2) must be base grey in
        // both cases.
        option.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        QImage image = blank(option.rect.size());
        QPainter p(&image);
        style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, &kit);
        p.end();
        // The middle of the box: the mark's stroke crosses it.
        EXPECT_EQ(image.pixelColor(6, 7) == QColor(24, 15, 2), on);
        EXPECT_EQ(image.pixelColor(2, 2), QColor(153, 153, 153));
    }
}

} // namespace

namespace {

TEST(RemoteEditorStyleTest, InstalledAsApplicationStyleItSetsTheApplicationPalette)
{
    // The old style is saved by name and restored by name, because QApplication takes ownership of
    // the style object given to setStyle.
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(new RemoteEditorStyle);
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Base), QColor(153, 153, 153));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight), QColor(24, 15, 2));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::HighlightedText), QColor(0, 204, 0));
    QApplication::setStyle(previous);
}

} // namespace

namespace {

// The rows of the picture's area that hold any pixel of the colour: the
// drawn height of a line of text.
int inkRows(const QImage& image, const QRect& area, const QColor& colour)
{
    // Rows are counted, not pixels. A row counts once if any of its pixels is within 40 of the
    // colour, so the total is the drawn height of the text.
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = near(image.pixelColor(x, y), colour, 40);
        // The bool adds 0 or 1.
        rows += ink;
    }
    return rows;
}

TEST(RemoteEditorStyleTest, MenuTextIsReadableWhateverTheWindowsSmallFont)
{
    RemoteEditorStyle style;
    QMenu menu;
    menu.setStyle(&style);
    // The menu gets the window's small 8-pixel font, and the style must still draw its text at a
    // readable size.
    QFont small(QStringLiteral("Velmor EBM 8"));
    small.setPixelSize(8);
    menu.setFont(small);
    QAction* entry = menu.addAction(QStringLiteral("Hg Import Template..."));
    entry->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    menu.setAttribute(Qt::WA_DontShowOnScreen);
    menu.popup(QPoint(0, 0));
    // The grab can carry more device pixels than the menu's logical size. Scaling it to
    // menu.size() lets the rectangles from actionGeometry index the image directly.
    const QImage image = menu.grab().toImage().scaled(menu.size());
    menu.hide();
    const QRect r = menu.actionGeometry(entry);
    // The row must hold the menu text height plus 4 pixels.
    EXPECT_GE(r.height(), RemoteEditorStyle::MenuTextPixels + 4);
    // Capital to descender, in the text colour: readable, not the 7 pixels
    // of the window's font.
    EXPECT_GE(inkRows(image, r, QColor(24, 15, 2)), 11);
    // The entry is as wide as its larger text needs.
    const QFontMetrics big(RemoteEditorStyle::menuTextFont(small));
    // The row must fit both the label and the shortcut, measured in menuTextFont, the larger font
    // derived from the small one.
    EXPECT_GE(r.width(), big.horizontalAdvance(QStringLiteral("Hg Import Template... Ctrl+I")));
}

TEST(RemoteEditorStyleTest, TheWindowsFourMenusFitItsMenuFrame)
{
    RemoteEditorStyle style;
    QMenuBar bar;
    bar.setStyle(&style);
    QFont small(QStringLiteral("Velmor EBM 8"));
    small.setPixelSize(8);
    bar.setFont(small);
    // In a 97-pixel-wide frame the last column inside is 96. That is the limit for each title's
    // right edge below.
    bar.resize(97, 15);
    QMenu file(QStringLiteral("&File")), edit(QStringLiteral("&Edit")), view(QStringLiteral("&View")),
        help(QStringLiteral("&Help"));
    for (QMenu* m : {&file, &edit, &view, &help})
        bar.addMenu(m);
    bar.setAttribute(Qt::WA_DontShowOnScreen);
    // The bar is shown, off screen, so that its actions are laid out before their geometry is
    // read.
    bar.show();
    for (QAction* a : bar.actions()) {
        SCOPED_TRACE(a->text().toStdString());
        const QRect r = bar.actionGeometry(a);
        EXPECT_FALSE(r.isEmpty());
        EXPECT_LE(r.right(), 96) << "no title is pushed out of the frame";
    }
}

} // namespace
