// Knobs moved around: copy and paste through the clipboard, drops that swap
// or copy, and the green flash that points at what changed.
#include "TemplateStandInWindow.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/views/DragOrigin.h"
#include "editor/file/EditorData.h"
#include "editor/widgets/CFrame.h"
#include "editor/widgets/FlashFrame.h"
#include "shared/clock/Clock.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QContextMenuEvent>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <memory>

using templatetest::StandInWindow;

namespace {

// One knob of template 3, the template the fixture shows, as its four parameters at sub-indexes 0
// to 3; the defaulted comparison compares all four, so a single EXPECT_EQ checks a whole knob.
struct Knob {
    QString name;
    int cc;
    int format;
    QString remote;
    bool operator==(const Knob&) const = default;
};

// Lets gtest print a mismatching knob as name/cc/format/remote instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Knob& k)
{
    return out << k.name.toStdString() << "/" << k.cc << "/" << k.format << "/" << k.remote.toStdString();
}

class TemplateKnobs : public ::testing::Test {
protected:
    TemplateKnobs()
    {
        // The clock is set before the view exists, so every flash it makes times itself on the
        // manual clock and stays until a test advances it.
        FlashFrame::setClock(&clock);
        view = window.makeView();
        view->show();
        // Makes template 3 the shown one, so the knobs written below are the ones the view edits
        // and pastes into.
        api().setParam(ParamAddress(0, 52, -1, -1), 3L);
        put(5, {QStringLiteral("Cutoff"), 74, 1, QStringLiteral("000001069")}); // B2
        put(10, {QStringLiteral("Reverb"), 91, 0, QStringLiteral("100000401")}); // C3
    }
    ~TemplateKnobs() override
    {
        // The clipboard outlives the fixture; clearing it keeps a knob copied here from making
        // canPaste true in the next test.
        QApplication::clipboard()->clear();
        FlashFrame::setClock(nullptr);
    }

    RemoteMemAPI& api() { return *window.api; }
    void put(int knob, const Knob& k)
    {
        // The same four sub-indexes that knob() reads back, in the same order.
        api().setParam(ParamAddress(0, 3, knob, 0), k.name);
        api().setParam(ParamAddress(0, 3, knob, 1), long(k.cc));
        api().setParam(ParamAddress(0, 3, knob, 2), long(k.format));
        api().setParam(ParamAddress(0, 3, knob, 3), k.remote);
    }
    Knob knob(int k)
    {
        // CC number and format are read through getCurrentValue, so both compare as plain
        // integers.
        return {api().getParamQString(ParamAddress(0, 3, k, 0)),
                api().getParam(ParamAddress(0, 3, k, 1)).getCurrentValue(),
                api().getParam(ParamAddress(0, 3, k, 2)).getCurrentValue(),
                api().getParamQString(ParamAddress(0, 3, k, 3))};
    }
    // The flashes on the display, by the rectangle each outlines.
    QList<QRect> flashes()
    {
        QList<QRect> rects;
        // Flashes are children of the display frame, so the list follows the frames' child order;
        // a test comparing two rectangles depends on that order.
        for (FlashFrame* f : view->form().frameLCD->findChildren<FlashFrame*>())
            rects << f->geometry();
        return rects;
    }
    // A flash outlines a knob one pixel beyond each side: B2Place (85,71,71,23) becomes
    // (84,70,73,25).
    static QRect grown(QRect knobPlace) { return knobPlace.adjusted(-1, -1, 1, 1); }

    // Drags the document of knob `from` over knob `to` and drops it there,
    // as a drag started on knob `from` of this view. Returns whether the
    // drop was accepted, and its action.
    std::pair<bool, Qt::DropAction> dropKnob(int from, int to, Qt::KeyboardModifiers modifiers)
    {
        // The test owns the mime data; the view only builds it.
        std::unique_ptr<QMimeData> data(view->createKnobMimeData(from));
        DragOrigin::setStandIn(view->form().btnKnob[size_t(from)]);
        const auto result = dropData(data.get(), to, modifiers);
        DragOrigin::setStandIn(nullptr);
        return result;
    }
    // Drops the data on knob `to`; a drag from no widget of this editor
    // unless a test says otherwise.
    std::pair<bool, Qt::DropAction> dropData(QMimeData* data, int to, Qt::KeyboardModifiers modifiers)
    {
        QWidget* target = view->form().btnKnob[size_t(to)];
        const QPointF at(10, 10);
        // The editor's drags offer both; the drop chooses.
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at.toPoint(), offered, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &enter);
        // A drag refused on entering never gets a drop event, as in a real drag.
        if (!enter.isAccepted() || enter.dropAction() == Qt::IgnoreAction)
            return {false, Qt::IgnoreAction};
        QDropEvent drop(at, offered, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &drop);
        return {drop.isAccepted(), drop.dropAction()};
    }

    // Declared first, so the clock outlives the window and view that point at it.
    zeno::ManualClock clock;
    StandInWindow window;
    EditorTemplate* view = nullptr;
};

// Where knobs 5 and 10 sit on the display, as flashes() measures them.
const QRect B2Place(85, 71, 71, 23);
const QRect C3Place(169, 120, 71, 23);

TEST_F(TemplateKnobs, CopyAndPasteThroughTheClipboard)
{
    EXPECT_FALSE(view->canPaste());
    view->form().btnKnob[5]->click();
    view->copyKnob();
    EXPECT_TRUE(view->canPaste());
    // The clipboard carries the number of the selected knob, 5.
    EXPECT_EQ(EditorTemplate::getKnobNumberFromKnobMimeData(QApplication::clipboard()->mimeData()), 5);
    EXPECT_EQ(flashes(), QList<QRect>{grown(B2Place)});

    view->form().btnKnob[10]->click();
    view->pasteKnob();
    EXPECT_EQ(knob(10), knob(5));
    EXPECT_EQ(knob(10).name, QStringLiteral("Cutoff"));
    EXPECT_EQ(api().getParamQString(ParamAddress(0, 0, 10, 0)), QString()) << "only the shown template";
    EXPECT_EQ(api().getParam(ParamAddress(-3, -1, -1, -1)).getCurrentValue(), 1) << "the file is edited";

    // Advancing by exactly kShowMs ends the flash; deferred deletes are then sent explicitly so
    // the finished frames are really gone before counting.
    clock.advanceMs(FlashFrame::kShowMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(flashes().isEmpty());
}

TEST_F(TemplateKnobs, PastingSomethingElseDoesNothing)
{
    // The clipboard takes ownership of this data.
    auto* text = new QMimeData;
    text->setText(QStringLiteral("<controller/>"));
    QApplication::clipboard()->setMimeData(text);
    EXPECT_FALSE(view->canPaste());
    const Knob before = knob(0);
    view->pasteKnob();
    EXPECT_EQ(knob(0), before);

    QMimeData broken;
    // The right type with contents that are not XML: the paste must leave the knob as it was and
    // yield no number.
    broken.setData(QString::fromLatin1(KnobMimeType), "<not xml");
    view->setKnobMimeData(&broken, 0);
    EXPECT_EQ(knob(0), before);
    EXPECT_EQ(EditorTemplate::getKnobNumberFromKnobMimeData(&broken), -1);
}

TEST_F(TemplateKnobs, DropWithoutModifierSwapsAndSelectsTheTarget)
{
    const Knob b2 = knob(5), c3 = knob(10);
    // Without a modifier a drag from this view moves, which here means the two knobs trade places
    // and both places flash.
    const auto [accepted, action] = dropKnob(5, 10, Qt::NoModifier);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(action, Qt::MoveAction);
    EXPECT_EQ(knob(10), b2);
    EXPECT_EQ(knob(5), c3);
    EXPECT_EQ(view->currentKnob(), 10);
    EXPECT_TRUE(view->form().btnKnob[10]->isChecked());
    EXPECT_EQ(flashes(), (QList<QRect>{grown(B2Place), grown(C3Place)}));
}

TEST_F(TemplateKnobs, DropWithControlCopiesAndLeavesTheSource)
{
    const Knob b2 = knob(5);
    // Control turns the drop into a copy: the source keeps its contents and only the target
    // flashes.
    const auto [accepted, action] = dropKnob(5, 10, Qt::ControlModifier);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_EQ(knob(10), b2);
    EXPECT_EQ(knob(5), b2);
    EXPECT_EQ(view->currentKnob(), 10);
    EXPECT_EQ(flashes(), QList<QRect>{grown(C3Place)});
}

TEST_F(TemplateKnobs, ADropFromAnotherEditorIsPastedByContent)
{
    // Another editor's knob B2 (number 5), dragged over here onto C3: its
    // number names a knob of that editor, not of this one.
    RemoteMemAPI other;
    // Banks are created until bank 0 exists, so the knob written below has somewhere to live.
    while (other.getQuantityOfBank() < 1)
        other.createBank();
    other.setParam(ParamAddress(0, 0, 5, 0), QStringLiteral("Far Away"));
    other.setParam(ParamAddress(0, 0, 5, 1), 12L);
    QMimeData data;
    data.setData(QString::fromLatin1(KnobMimeType), EditorData::getKnobMimeData(&other, 0, 5));
    const Knob b2 = knob(5);

    // No drag origin is set, so the drop is foreign and is pasted as a copy even without a
    // modifier.
    const auto [accepted, action] = dropData(&data, 10, Qt::NoModifier);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_EQ(knob(10), (Knob{QStringLiteral("Far Away"), 12, 0, other.getParamQString(ParamAddress(0, 0, 5, 3))}));
    EXPECT_EQ(knob(5), b2) << "this editor's knob B2 is not touched";
    EXPECT_EQ(view->currentKnob(), 10);

    // Onto the knob of the same number: still a paste, not a refused swap
    // with itself.
    EXPECT_TRUE(dropData(&data, 5, Qt::NoModifier).first);
    EXPECT_EQ(knob(5).name, QStringLiteral("Far Away"));
}

TEST_F(TemplateKnobs, DropsThatAreRefused)
{
    const Knob b2 = knob(5);
    // A knob dropped onto itself has nothing to swap and is refused.
    EXPECT_FALSE(dropKnob(5, 5, Qt::NoModifier).first) << "onto itself";

    QMimeData other;
    other.setText(QStringLiteral("text"));
    QDragMoveEvent over(QPoint(5, 5), Qt::MoveAction, &other, Qt::LeftButton, Qt::NoModifier);
    // Text that is not knob data is refused while hovering.
    QApplication::sendEvent(view->form().btnKnob[1], &over);
    EXPECT_FALSE(over.isAccepted()) << "not knob data";
    // Entering, the view takes the drag but offers no action.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->form().btnKnob[1], &enter);
    EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction);

    // Outside the knobs nothing can be dropped.
    std::unique_ptr<QMimeData> data(view->createKnobMimeData(5));
    // Sent to the view itself, away from any knob button, so the move is refused, nothing changes
    // and nothing flashes.
    QDragMoveEvent move(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    EXPECT_FALSE(move.isAccepted());
    EXPECT_EQ(knob(5), b2);
    EXPECT_TRUE(flashes().isEmpty());
}

TEST_F(TemplateKnobs, ContextMenuSelectsTheKnobAndOffersCopyAndPaste)
{
    QStringList seen;
    // The menu blocks in its own event loop, so the check is queued to run inside it: it records
    // each action as text|shortcut|state and closes the menu so sendEvent can return.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu open";
            return;
        }
        for (QAction* action : menu->actions())
            seen << action->text() + QLatin1Char('|') + action->shortcut().toString() + QLatin1Char('|')
                    + (action->isEnabled() ? "on" : "off");
        menu->close();
    });
    QWidget* c3 = view->form().btnKnob[10];
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), c3->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(c3, &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_EQ(view->currentKnob(), 10);
    // Paste is off because the clipboard is empty here.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("&Copy|Ctrl+C|on"), QStringLiteral("&Paste|Ctrl+V|off")}));
}

TEST_F(TemplateKnobs, KnobNumbersAndNames)
{
    EXPECT_EQ(view->getKnobNumberFromKnobButton(view->form().btnKnob[11]), 11);
    // A widget that is no knob button has no number.
    EXPECT_EQ(view->getKnobNumberFromKnobButton(view->form().frameLCD), -1);
    // Number 12 gives -1 here, and mime data built for it carries no knob number either.
    EXPECT_EQ(EditorTemplate::getKnobAddressFromNumber(12), -1);
    const QString a = QStringLiteral("Lead"), b = QStringLiteral("lead");
    // With the third argument true the comparison ignores case; a null string never matches.
    EXPECT_TRUE(EditorTemplate::isSameString(&a, &b, true));
    EXPECT_FALSE(EditorTemplate::isSameString(&a, &b, false));
    EXPECT_FALSE(EditorTemplate::isSameString(&a, nullptr, true));
    std::unique_ptr<QMimeData> none(view->createKnobMimeData(12));
    EXPECT_EQ(EditorTemplate::getKnobNumberFromKnobMimeData(none.get()), -1);
}

} // namespace
