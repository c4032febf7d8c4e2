// The application style: menus, the menu bar, scroll bars, marks, branches
// and the kit's pop-up list and tree.
#include "editor/widgets/gallery/Gallery.h"

#include <QActionGroup>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTreeWidget>

namespace {

// The editor's menus use its small panel font; the bar has to fit the
// window's 97 x 15 menu frame.
QFont menuFont()
{
    // The pixel size keeps the text height fixed in pixels whatever the screen. The family is
    // resolved through the substitutions that startup installs before any section runs.
    QFont font(QStringLiteral("Velmor EBM 8"));
    font.setPixelSize(10);
    return font;
}

// Builds one menu that shows each item state (shortcut, disabled, separator, check mark, exclusive
// pair, submenu), pops it up off-screen and grabs it.
void addMenuShots(Gallery& gallery)
{
    QMenu menu;
    menu.setFont(menuFont());
    menu.addAction(QStringLiteral("&New"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    QAction* open = menu.addAction(QStringLiteral("&Open..."));
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    QAction* save = menu.addAction(QStringLiteral("&Save"));
    save->setEnabled(false);
    menu.addSeparator();
    QAction* check = menu.addAction(QStringLiteral("Stays on Top"));
    check->setCheckable(true);
    check->setChecked(true);
    // The group is exclusive, so checking its first action leaves "Large Window" as the only
    // marked item of the pair.
    QActionGroup group(&menu);
    for (const char* text : {"Large Window", "Small Window"}) {
        QAction* a = menu.addAction(QString::fromLatin1(text));
        a->setCheckable(true);
        group.addAction(a);
    }
    group.actions().first()->setChecked(true);
    QMenu* sub = menu.addMenu(QStringLiteral("VSTi Database"));
    sub->addAction(QStringLiteral("Full Scan"));
    // Set before popup so the menu is laid out and painted without appearing. The active action is
    // set after popup so the highlight falls on Open.
    menu.setAttribute(Qt::WA_DontShowOnScreen);
    menu.popup(QPoint(0, 0));
    menu.setActiveAction(open);
    gallery.addShot(QStringLiteral("style-menu"), menu.grab().toImage());
    menu.hide();

    // The window's bar: its font is the panel font at 8 pixels.
    QMenuBar bar;
    QFont barFont = menuFont();
    // The bar at 8 pixels is sized to the window's menu frame.
    barFont.setPixelSize(8);
    bar.setFont(barFont);
    bar.resize(97, 15);
    QMenu file(QStringLiteral("&File"));
    file.addAction(QStringLiteral("&New"));
    QMenu edit(QStringLiteral("&Edit"));
    edit.addAction(QStringLiteral("&Copy"));
    QMenu view(QStringLiteral("&View"));
    view.addAction(QStringLiteral("&100 %"));
    QMenu help(QStringLiteral("&Help"));
    help.setEnabled(false);
    bar.addMenu(&file);
    bar.addMenu(&edit);
    bar.addMenu(&view);
    bar.addMenu(&help);
    bar.setAttribute(Qt::WA_DontShowOnScreen);
    bar.show();
    gallery.addShot(QStringLiteral("style-menubar"), bar.grab().toImage());
    // A selected title: hovering is the state that does not open the menu.
    QImage selected(bar.size(), QImage::Format_ARGB32_Premultiplied);
    // Starts transparent, so areas the style leaves unpainted stay see-through in the shot.
    selected.fill(Qt::transparent);
    {
        QPainter p(&selected);
        QStyleOptionMenuItem option;
        option.initFrom(&bar);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.font = bar.font();
        option.rect = selected.rect();
        // The empty area is painted over the whole image first, and each title is then drawn over
        // it at the bar's own geometry. Help is disabled, so it gets no State_Enabled; only Edit
        // gets State_Selected.
        bar.style()->drawControl(QStyle::CE_MenuBarEmptyArea, &option, &p, &bar);
        for (QAction* a : bar.actions()) {
            const QRect r = bar.actionGeometry(a);
            option.rect = r;
            option.text = a->text();
            option.state = QStyle::State_None;
            if (a->isEnabled())
                option.state |= QStyle::State_Enabled;
            if (a == edit.menuAction())
                option.state |= QStyle::State_Selected;
            bar.style()->drawControl(QStyle::CE_MenuBarItem, &option, &p, &bar);
        }
    }
    gallery.addShot(QStringLiteral("style-menubar-selected"), selected);
}

void addScrollBarShots(Gallery& gallery)
{
    // A range of 0 to 39 with a page step of 11 and value 10 puts the slider partway down the
    // 120-pixel bar.
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 39);
    bar.setPageStep(11);
    bar.setValue(10);
    bar.resize(11, 120);
    gallery.addShot(QStringLiteral("style-scrollbar"), &bar);

    // Two passes draw the same bar, once with the up arrow held and once with the down arrow, each
    // marked active and sunken.
    for (const auto sub : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        QStyleOptionSlider option;
        option.initFrom(&bar);
        // The style draws from this option and not from the widget, so the option repeats the
        // bar's size, range, page step and value to match the plain shot.
        option.rect = QRect(0, 0, 11, 120);
        option.orientation = Qt::Vertical;
        option.minimum = 0;
        option.maximum = 39;
        option.pageStep = 11;
        option.singleStep = 1;
        option.sliderPosition = option.sliderValue = 10;
        option.subControls = QStyle::SC_All;
        option.activeSubControls = sub;
        option.state |= QStyle::State_Sunken | QStyle::State_Enabled;
        // Each pass paints into a fresh transparent image. The painter is ended before the image
        // is handed on.
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        bar.style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &p, &bar);
        p.end();
        gallery.addShot(sub == QStyle::SC_ScrollBarSubLine ? QStringLiteral("style-scrollbar-up-pressed")
                                                           : QStringLiteral("style-scrollbar-down-pressed"),
                        image);
    }

    QScrollBar across(Qt::Horizontal);
    // The default page step is kept here, so the slider length differs from the vertical bar's.
    across.setRange(0, 20);
    across.setValue(15);
    across.resize(120, 11);
    gallery.addShot(QStringLiteral("style-scrollbar-horizontal"), &across);
}

void addItemViewShots(Gallery& gallery)
{
    QTreeWidget tree;
    // The object name is what sets this tree apart from the plain one built further down, which
    // has none.
    tree.setObjectName(QStringLiteral("CPopupTreeWidget"));
    tree.setHeaderHidden(true);
    tree.resize(200, 140);
    auto* top = new QTreeWidgetItem(&tree, {QStringLiteral("Track Control")});
    auto* group = new QTreeWidgetItem(top, {QStringLiteral("Mixer")});
    new QTreeWidgetItem(group, {QStringLiteral("Volume")});
    auto* pan = new QTreeWidgetItem(group, {QStringLiteral("Pan")});
    auto* closed = new QTreeWidgetItem(top, {QStringLiteral("Sends")});
    new QTreeWidgetItem(closed, {QStringLiteral("Send 1")});
    auto* checked = new QTreeWidgetItem(&tree, {QStringLiteral("Checked item")});
    checked->setCheckState(0, Qt::Checked);
    auto* unchecked = new QTreeWidgetItem(&tree, {QStringLiteral("Unchecked item")});
    unchecked->setCheckState(0, Qt::Unchecked);
    // Top and Mixer are open, so Volume and Pan show. Sends stays closed to show a collapsed
    // branch, and Pan is the current row.
    top->setExpanded(true);
    group->setExpanded(true);
    tree.setCurrentItem(pan);
    gallery.addShot(QStringLiteral("style-popup-tree"), &tree);

    QListWidget list;
    list.setObjectName(QStringLiteral("CPopupListWidget"));
    list.resize(140, 80);
    for (int i = 1; i <= 6; ++i)
        list.addItem(QStringLiteral("  %1 : Template %1").arg(i));
    // Row 2 is the third item, "3 : Template 3".
    list.setCurrentRow(2);
    gallery.addShot(QStringLiteral("style-popup-list"), &list);

    // The same tree outside the kit keeps the platform look.
    QTreeWidget plain;
    plain.setHeaderHidden(true);
    plain.resize(200, 80);
    auto* item = new QTreeWidgetItem(&plain, {QStringLiteral("Outside the kit")});
    new QTreeWidgetItem(item, {QStringLiteral("Child")});
    item->setExpanded(true);
    gallery.addShot(QStringLiteral("style-plain-tree"), &plain);
}

void addStyleShots(Gallery& gallery)
{
    // The shots are added in this order: menus, then scroll bars, then item views.
    addMenuShots(gallery);
    addScrollBarShots(gallery);
    addItemViewShots(gallery);
}

// Registration runs during static initialisation, and C++ leaves that order unspecified across
// files, so this section's place among other files' sections is not fixed by this file.
const GallerySection styleSection("Style", &addStyleShots);

} // namespace
