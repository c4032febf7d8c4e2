// The kit's controls in each of their states, each on a small piece of
// panel so that its edges and transparency show as they do in the window.
#include "editor/widgets/gallery/Gallery.h"

#include "editor/widgets/CFrame.h"
#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/CListView.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CPopupList.h"
#include "editor/widgets/CPopupListWidget.h"
#include "editor/widgets/CPopupTree.h"
#include "editor/widgets/CPopupTreeWidget.h"
#include "editor/widgets/CRadioButton.h"
#include "editor/widgets/CSpinButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/CTextSlider.h"
#include "editor/widgets/FlashFrame.h"
#include "editor/widgets/skin/Skin.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidgetItem>

#include <functional>

namespace {

// Pixel size rather than point size keeps text the same height whatever the platform's
// dots-per-inch setting.
QFont panelFont(int pixelSize = 8)
{
    QFont font(QStringLiteral("Velmor EBM 8"));
    font.setPixelSize(pixelSize);
    return font;
}

// A piece of panel holding one control, shown off-screen in an active
// window so that focus looks as it does in use.
struct Stage {
    explicit Stage(QSize size)
    {
        // The background pixmap is the same size as the frame, so the whole stage is the dark
        // ground that the transparent parts of a control show through.
        frame.resize(size);
        QPixmap ground(size);
        ground.fill(QColor(35, 35, 35));
        frame.setBackgroundPixmap(ground);
        frame.setFont(panelFont());
        // Light text on a dark base, so labels and edits read against the ground.
        QPalette palette = frame.palette();
        palette.setColor(QPalette::WindowText, QColor(220, 220, 220));
        palette.setColor(QPalette::Text, QColor(220, 220, 220));
        palette.setColor(QPalette::Base, QColor(20, 20, 20));
        frame.setPalette(palette);
    }
    // The gallery runs on the off-screen platform, where a shown window
    // appears nowhere but can be the active one (focus needs that).
    void show()
    {
        frame.show();
        frame.activateWindow();
        // Waits at most about a second (100 rounds of up to 10 ms each) for activation; if the
        // window never becomes active, the shot is still taken, only without focus.
        for (int i = 0; i < 100 && !frame.isActiveWindow(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Focus as the Tab key gives it, which shows the focus ring.
    void giveKeyboardFocus(QWidget* control)
    {
        // Marking the focus change as keyboard-driven lets controls that draw a focus ring only
        // for keyboard focus draw it.
        frame.setAttribute(Qt::WA_KeyboardFocusChange);
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    QImage grab()
    {
        QApplication::processEvents();
        return frame.grab().toImage();
    }
    CFrame frame;
};

// Several rounds let the events queued while handling one round, such as repaints, run too.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void pressOn(QWidget* widget, QPoint at)
{
    // The event goes straight to the widget rather than through the window system; LeftButton is
    // both the button and the held buttons, as in a real press.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    settle();
}

void releaseOn(QWidget* widget, QPoint at)
{
    // After a release no button is held, hence NoButton for the buttons state.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    settle();
}

void addButtonShots(Gallery& gallery)
{
    // Each picture name with its number of categories; only the window-size button has two.
    struct Key {
        const char* picture;
        int categories;
    } keys[] = {{"button.ok", 1}, {"button.store", 1}, {"button.remote", 1}, {"button.windowSize", 2},
                {"button.staysOnTop", 1}};
    for (const Key& key : keys) {
        const QPixmap strip = Skin::pixmap(QString::fromLatin1(key.picture));
        // The cell is the strip's logical size divided by the categories across and by three rows
        // down.
        const QSize cell(strip.deviceIndependentSize().width() / key.categories,
                         strip.deviceIndependentSize().height() / 3);
        for (int category = 0; category < key.categories; ++category) {
            const char* states[] = {"off", "on", "pressed", "focus", "disabled"};
            for (const char* state : states) {
                // An 8-pixel margin with the control at (4,4) leaves 4 pixels of ground on every
                // side, so the control's edges show.
                Stage stage(cell + QSize(8, 8));
                auto* button = new COnOffButton(&stage.frame);
                button->setGeometry(QRect(QPoint(4, 4), cell));
                button->setCombinedImage(strip);
                button->setImageCategories(key.categories);
                button->setCategory(category);
                const QString s = QString::fromLatin1(state);
                // The stage is shown before the state is set, because focus needs the window to be
                // active.
                stage.show();
                if (s == "on")
                    button->setChecked(true);
                if (s == "disabled")
                    button->setEnabled(false);
                if (s == "focus")
                    stage.giveKeyboardFocus(button);
                if (s == "pressed")
                    pressOn(button, button->rect().center());
                // Names come out as picture, category and state, e.g.
                // control-onoff-button.ok-c0-pressed.
                gallery.addShot(QStringLiteral("control-onoff-%1-c%2-%3").arg(key.picture).arg(category).arg(s),
                                stage.grab());
                // Released only after the grab, so the pressed shot shows the button held down.
                if (s == "pressed")
                    releaseOn(button, button->rect().center());
            }
        }
    }

    // Two radio buttons bound to one choice, each way round.
    for (int chosen = 0; chosen < 2; ++chosen) {
        // Two 19-pixel-wide radios start at x 4 and x 29; the second ends at 48, so a width of
        // 19*2+14 = 52 leaves a 4-pixel margin on the right.
        Stage stage(QSize(19 * 2 + 14, 26));
        CRadioButton* radios[2];
        const char* pictures[2] = {"button.format0to127", "button.formatMinus64to63"};
        for (int i = 0; i < 2; ++i) {
            radios[i] = new CRadioButton(&stage.frame);
            radios[i]->setGeometry(4 + i * 25, 4, 19, 18);
            radios[i]->setCombinedImage(Skin::pixmap(QString::fromLatin1(pictures[i])));
            // Auto-exclusive buttons with the same parent act as one choice: checking one unchecks
            // the other.
            radios[i]->setAutoExclusive(true);
        }
        stage.show();
        radios[chosen]->setChecked(true);
        gallery.addShot(QStringLiteral("control-radio-chosen%1").arg(chosen), stage.grab());
    }
}

void addSpinShots(Gallery& gallery)
{
    for (const char* picture : {"spin.templateNumber", "spin.ccNumber"}) {
        for (const char* state : {"rest", "up", "down", "disabled"}) {
            const QPixmap strip = Skin::pixmap(QString::fromLatin1(picture));
            // Spin strips have a single column and three rows.
            const QSize cell(strip.deviceIndependentSize().width(), strip.deviceIndependentSize().height() / 3);
            Stage stage(cell + QSize(8, 8));
            auto* spin = new CSpinButton(&stage.frame);
            spin->setGeometry(QRect(QPoint(4, 4), cell));
            spin->setCombinedImage(strip);
            // A value of 10 within 0..49 is at neither end of the range.
            spin->setRange(0, 49);
            spin->setValue(10);
            stage.show();
            const QString s = QString::fromLatin1(state);
            // Only the up and down shots press a half of the spin; rest and disabled press
            // nothing.
            QAbstractButton* half = s == "up" ? spin->upButton() : s == "down" ? spin->downButton() : nullptr;
            if (half)
                pressOn(half, half->rect().center());
            if (s == "disabled")
                spin->setEnabled(false);
            gallery.addShot(QStringLiteral("control-spin-%1-%2").arg(picture).arg(s), stage.grab());
            if (half)
                releaseOn(half, half->rect().center());
        }
    }
}

void addTextShots(Gallery& gallery)
{
    for (const char* state : {"plain", "focus", "disabled"}) {
        Stage stage(QSize(180, 64));
        auto* label = new CText(QStringLiteral("Cutoff"), &stage.frame);
        label->setGeometry(6, 4, 60, 12);
        auto* slider = new CTextSlider(&stage.frame);
        slider->setGeometry(70, 4, 40, 14);
        slider->setRange(0, 127);
        slider->setValue(74);
        auto* percent = new CTextSlider(&stage.frame);
        percent->setGeometry(116, 4, 56, 14);
        percent->setRange(0, 100);
        percent->setFormat(QStringLiteral("%.1f"));
        percent->setMultiplier(0.5);
        percent->setValue(37);
        auto* edit = new CLineEdit(&stage.frame);
        edit->setGeometry(6, 24, 166, 14);
        edit->setText(QStringLiteral("Resonance"));
        auto* name = new CLineEdit(&stage.frame);
        name->setGeometry(6, 44, 166, 14);
        name->setText(QStringLiteral("Analog Lead"));
        stage.show();
        const QString s = QString::fromLatin1(state);
        if (s == "focus") {
            // Only the first slider takes focus; the extra settle lets its focus look repaint
            // before the grab.
            stage.giveKeyboardFocus(slider);
            settle();
        }
        // The name edit is left out, so it stays enabled in the disabled shot.
        if (s == "disabled")
            for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(slider),
                               static_cast<QWidget*>(percent), static_cast<QWidget*>(edit)})
                w->setEnabled(false);
        gallery.addShot(QStringLiteral("control-text-%1").arg(s), stage.grab());
    }
    // Typing straight into a value.
    Stage stage(QSize(60, 22));
    auto* slider = new CTextSlider(&stage.frame);
    slider->setGeometry(4, 4, 52, 14);
    slider->setRange(0, 127);
    slider->setValue(64);
    slider->setDirectEdit(true);
    stage.show();
    slider->startDirectEdit();
    settle();
    gallery.addShot(QStringLiteral("control-textslider-directedit"), stage.grab());
}

void fillList(CListView* list)
{
    const char* names[] = {"Analog Lead", "Warm Pad", "Electric Piano with a very long name", "Drawbar Organ",
                           "String Ensemble", "Drum Kit", "Track Mixer", "Basic", "Instrument 1", "Instrument 2"};
    // The third name is much longer than the others, to show how trimming treats a name that does
    // not fit.
    list->setColumnCount(3);
    list->setColumnWidthHint(QStringLiteral("18,110"));
    list->setTrim(true);
    list->setRowCount(10);
    QPixmap icon(9, 9);
    icon.fill(QColor(0, 204, 0));
    for (int row = 0; row < 10; ++row) {
        // Numbers run from 01 to 10; rows 0, 3, 6 and 9 read Synth, the rest CC.
        list->setItemText(row, 0, QString::asprintf("%02d", row + 1));
        list->setItemText(row, 1, QString::fromLatin1(names[row]));
        list->setItemText(row, 2, row % 3 == 0 ? QStringLiteral("Synth") : QStringLiteral("CC"));
    }
    list->setColumnIcon(2);
    list->setItemIcon(1, icon);
    // Rows 3 and 4 are marked and row 1 has an icon, so both kinds of decoration appear among
    // plain rows.
    list->setItemMarked(3, true);
    list->setItemMarked(4, true);
}

void addListShots(Gallery& gallery)
{
    for (const char* state : {"focus", "nofocus", "scrolled"}) {
        Stage stage(QSize(230, 120));
        auto* list = new CListView(&stage.frame);
        list->setGeometry(4, 4, 208, 112);
        list->setFont(panelFont());
        // An outside scroll bar, 12 pixels wide, sits just right of the list with the same height.
        auto* bar = new QScrollBar(Qt::Vertical, &stage.frame);
        bar->setGeometry(214, 4, 12, 112);
        list->setScrollBar(bar);
        fillList(list);
        stage.show();
        const QString s = QString::fromLatin1(state);
        // The scrolled shot sets the value to the last row index, 9; the other shots set it to 2.
        list->setValue(s == "scrolled" ? 9 : 2);
        // The active window hands its focus to the list by itself.
        if (s == "nofocus")
            list->clearFocus();
        else
            list->setFocus();
        settle();
        gallery.addShot(QStringLiteral("control-list-%1").arg(s), stage.grab());
    }
}

void addPopupShots(Gallery& gallery)
{
    // The pop-ups have no parent, so each is its own top-level window; it is shown off-screen and
    // grabbed directly instead of on a stage.
    CPopupList list;
    list.setFont(panelFont());
    // Eight rows of 11 pixels plus 2 pixels: 11*8+2 = 90 pixels high, with the grid 2 pixels
    // narrower than the widget.
    list.resize(160, 11 * 8 + 2);
    list.setGridSize(QSize(158, 11));
    for (const char* name : {"Other", "Analog Lead", "Warm Pad", "Electric Piano", "Drawbar Organ", "String Ensemble",
                             "Drum Kit", "Track Mixer"})
        list.addItem(QString::fromLatin1(name));
    // Row 2, Warm Pad, is current, so the selected-row look shows.
    list.setCurrentRow(2);
    list.setAttribute(Qt::WA_DontShowOnScreen);
    list.show();
    settle();
    gallery.addShot(QStringLiteral("control-popup-list"), list.grab().toImage());
    list.hide();

    CPopupTree tree;
    tree.setFont(panelFont());
    tree.resize(200, 140);
    QTreeWidgetItem* filter = tree.addItem(QStringLiteral("Filter"));
    for (const char* p : {"Cutoff", "Resonance", "Envelope Amount"})
        tree.addItem(QString::fromLatin1(p), filter);
    QTreeWidgetItem* amp = tree.addItem(QStringLiteral("Amplifier"));
    for (const char* p : {"Attack", "Decay", "Sustain", "Release"})
        tree.addItem(QString::fromLatin1(p), amp);
    tree.addItem(QStringLiteral("Master Volume"));
    // Only Filter is expanded while Amplifier stays folded, so both kinds of branch arrow appear.
    filter->setExpanded(true);
    // Filter's second child, Resonance, is current.
    tree.setCurrentItem(filter->child(1));
    tree.setAttribute(Qt::WA_DontShowOnScreen);
    tree.show();
    settle();
    gallery.addShot(QStringLiteral("control-popup-tree"), tree.grab().toImage());
    tree.hide();
}

void addFlashShots(Gallery& gallery)
{
    for (bool whole : {false, true}) {
        Stage stage(QSize(120, 40));
        auto* label = new CText(QStringLiteral("Pasted here"), &stage.frame);
        label->setGeometry(10, 12, 100, 14);
        stage.show();
        // The whole shot passes an empty rect; the area shot passes a rect 4 pixels larger than
        // the label on each side.
        FlashFrame::start(&stage.frame, whole ? QRect() : QRect(6, 8, 108, 22));
        settle();
        gallery.addShot(QStringLiteral("control-flash-%1").arg(whole ? "whole" : "area"), stage.grab());
    }
}

void addControlShots(Gallery& gallery)
{
    // Each adds its shots in this order, so they appear in this order under Controls on the sheet.
    addButtonShots(gallery);
    addSpinShots(gallery);
    addTextShots(gallery);
    addListShots(gallery);
    addPopupShots(gallery);
    addFlashShots(gallery);
}

// Ties the section name Controls to addControlShots; the object lives in the anonymous namespace,
// so nothing else refers to it by name.
const GallerySection controlsSection("Controls", &addControlShots);

} // namespace
