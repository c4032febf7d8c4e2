// Edit › Undo and Redo in the whole window, on line with the simulator's
// keyboard: each gesture of the template editor is one step, and taking it
// back or doing it again sends the keyboard exactly the values concerned.
// The expected messages are written out from the parameter-change layout
// (F0 43 10 7F 17 01 mid low data F7; names one character per message,
// padded with blanks; a remote number nine bytes in one message).
#include "tests/app/WindowStandIns.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorMainWindowRules.h"
#include "editor/app/panels/AutoSync.h"
#include "editor/app/views/DragOrigin.h"
#include "editor/app/views/EditorTemplate.h"
#include "editor/file/EditorFile.h"
#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/CRadioButton.h"
#include "editor/widgets/CSpinButton.h"
#include "editor/widgets/CTextSlider.h"
#include "tests/protocol/KeyboardEmulator.h"
#include "tests/protocol/KeyboardMarker.h"
#include "sim/KeyboardSim.h"

#include <QAction>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>

namespace {

using Messages = std::vector<std::string>;

// The template the keyboard shows after the start-up synchronisation.
constexpr int kShown = 12;

std::string change(int mid, int low, int value)
{
    char text[40];
    std::snprintf(text, sizeof text, "F0 43 10 7F 17 01 %02X %02X %02X F7", mid, low, value);
    return text;
}

// A name: one message per character, padded to its width.
Messages name(int mid, int low, const char* text, int width)
{
    Messages out;
    const std::string padded = std::string(text) + std::string(std::size_t(width) - std::strlen(text), ' ');
    for (int i = 0; i < width; ++i)
        out.push_back(change(mid, low + i, static_cast<unsigned char>(padded[std::size_t(i)])));
    return out;
}

std::string remoteNumber(int knob, const char* nine)
{
    std::string out = "F0 43 10 7F 17 01 " + [&] {
        char head[8];
        std::snprintf(head, sizeof head, "%02X 00", 0x10 + knob);
        return std::string(head);
    }();
    for (int i = 0; i < 9; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, " %02X", static_cast<unsigned char>(nine[i]));
        out += byte;
    }
    return out + " F7";
}

Messages operator+(Messages a, const Messages& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class UndoWindow : public ::testing::Test {
public:
    UndoWindow()
    {
        keyboard = std::make_unique<KeyboardEmulator>();
        EditorSettings().setPortName(QStringLiteral("Velmor Zeno Series"));
    }
    ~UndoWindow() override
    {
        rig.window.reset();
        WindowRig::settle();
        keyboard.reset();
    }

    // The real window, synchronised with the keyboard, and template 12 set
    // to known values the way a file load writes them (no step).
    void startOnLine()
    {
        openWindow();
        synchronise();
        ASSERT_EQ(view()->getCurrentTemplateNumber(), kShown);

        RemoteMemAPI& api = *rig.api;
        api.setParam(ParamAddress(0, kShown, 13, -1), QStringLiteral("Pad"));
        api.setParam(ParamAddress(0, kShown, 14, -1), 0L);
        const struct {
            const char* name;
            long cc;
            long format;
            const char* tag;
        } knobs[] = {{"Alpha", 20, 0, "000000001"}, {"Beta", 30, 1, "000000002"}};
        for (int k = 0; k < 2; ++k) {
            api.setParam(ParamAddress(0, kShown, k, 0), QString::fromLatin1(knobs[k].name));
            api.setParam(ParamAddress(0, kShown, k, 1), knobs[k].cc);
            api.setParam(ParamAddress(0, kShown, k, 2), knobs[k].format);
            api.setParam(ParamAddress(0, kShown, k, 3), QString::fromLatin1(knobs[k].tag));
        }
        WindowRig::settle();
        ASSERT_FALSE(api.canUndo()) << "values written outside a gesture are no step";
        fresh();
    }

    // The window, its synchronisation panel waiting for Start.
    void openWindow()
    {
        EditorParts parts = defaultEditorParts();
        parts.autoSync = [this](EditorWindowServices* w, bool send, bool editOnly) -> QWidget* {
            return new AutoSync(w, send, editOnly, rig.clock);
        };
        rig.window = std::make_unique<EditorMainWindow>(rig.api.get(), true, parts, rig.seams());
        rig.window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.panel(OverlayPanel::AutoSync) != nullptr; }, 5000));
    }
    // Start pressed on the open synchronisation panel, and its run to the end.
    void synchronise()
    {
        CSimpleNotifier* online = rig.notifier("isOnline");
        rig.panel(OverlayPanel::AutoSync)->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return online->getMemAPICurrentValue() == 1 && !rig.panel(OverlayPanel::AutoSync); }, 20000));
    }

    EditorTemplate* view() { return dynamic_cast<EditorTemplate*>(rig.window->templateView()); }
    QAction* command(const char* text) { return rig.window->action(QString::fromUtf8(text)); }
    int undoSteps()
    {
        std::lock_guard lock(rig.api->memoryLock());
        return rig.api->undoHistory().undoCount();
    }
    // What the keyboard received since the last look.
    Messages fresh()
    {
        const Messages all = marker.receivedUpToMarker(*rig.api, *keyboard);
        Messages out;
        if (all.size() > seen)
            out.assign(all.begin() + std::ptrdiff_t(seen), all.end());
        seen = all.size() + prototest::KeyboardMarker::kMessages;
        return out;
    }
    // The template as the memory holds it, to compare before and after.
    ControlTemplateData shownTemplate() { return rig.api->getTemplateData(0, kShown); }

    WindowRig rig;
    std::unique_ptr<KeyboardEmulator> keyboard;
    prototest::KeyboardMarker marker;
    std::size_t seen = 0;
};

// Drops knob `from`'s document on knob `to` of the view, as the view's own
// knob drag does.
void dropKnob(EditorTemplate& view, int from, int to)
{
    std::unique_ptr<QMimeData> data(view.createKnobMimeData(from));
    QWidget* target = view.form().btnKnob[std::size_t(to)];
    const QPointF at(10, 10);
    DragOrigin::setStandIn(view.form().btnKnob[std::size_t(from)]);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    DragOrigin::setStandIn(nullptr);
}

struct Gesture {
    const char* label;
    std::function<void(UndoWindow&, EditorTemplate&)> perform;
    Messages undone; // what the keyboard hears on Undo
    Messages redone; // and on Redo
};

void PrintTo(const Gesture& gesture, std::ostream* out)
{
    *out << gesture.label;
}

class UndoGestures : public UndoWindow, public ::testing::WithParamInterface<Gesture> {};

TEST_P(UndoGestures, OneStepUndoneAndRedoneReachesTheKeyboard)
{
    startOnLine();
    const ControlTemplateData before = shownTemplate();
    EditorTemplate& v = *view();
    GetParam().perform(*this, v);
    WindowRig::settle();
    const ControlTemplateData after = shownTemplate();
    ASSERT_NE(after, before) << "the gesture changed something";
    EXPECT_EQ(undoSteps(), 1) << "one gesture, one step";
    EXPECT_TRUE(command(MenuEditUndo)->isEnabled());
    EXPECT_FALSE(command(MenuEditRedo)->isEnabled());
    fresh();

    command(MenuEditUndo)->trigger();
    EXPECT_EQ(fresh(), GetParam().undone);
    EXPECT_EQ(shownTemplate(), before);
    EXPECT_FALSE(command(MenuEditUndo)->isEnabled());
    EXPECT_TRUE(command(MenuEditRedo)->isEnabled());
    EXPECT_EQ(rig.notifier("fileEditFlag")->getMemAPICurrentValue(), 1);

    command(MenuEditRedo)->trigger();
    EXPECT_EQ(fresh(), GetParam().redone);
    EXPECT_EQ(shownTemplate(), after);
    EXPECT_TRUE(command(MenuEditUndo)->isEnabled());
    EXPECT_FALSE(command(MenuEditRedo)->isEnabled());
}

const Messages kAlphaName = name(0x10, 0x09, "Alpha", 15);
const Messages kBetaNameOnA1 = name(0x10, 0x09, "Beta", 15);
const Messages kBetaName = name(0x11, 0x09, "Beta", 15);
const Messages kAlphaNameOnA2 = name(0x11, 0x09, "Alpha", 15);

INSTANTIATE_TEST_SUITE_P(
    TemplateEditor, UndoGestures,
    ::testing::Values(
        // Knob A1 is selected. Upwards five pixels, one step per pixel: the
        // CC number 20 becomes 25, and the template a CC template.
        Gesture{"SliderDrag",
                [](UndoWindow&, EditorTemplate& v) {
                    CTextSlider* slider = v.form().txtCCNumber;
                    const QPoint centre = slider->rect().center();
                    QTest::mousePress(slider, Qt::LeftButton, {}, centre);
                    for (int i = 1; i <= 5; ++i) {
                        const QPoint at = centre - QPoint(0, 1);
                        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(slider->mapToGlobal(at)),
                                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                        QCoreApplication::sendEvent(slider, &move);
                    }
                    QTest::mouseRelease(slider, Qt::LeftButton, {}, centre);
                },
                {change(0x10, 0x18, 20), change(0x00, 0x19, 0)},
                {change(0x00, 0x19, 1), change(0x10, 0x18, 25)}},
        Gesture{"SpinClick",
                [](UndoWindow&, EditorTemplate& v) {
                    QTest::mouseClick(v.form().spinCCNumber->upButton(), Qt::LeftButton);
                },
                {change(0x00, 0x19, 0), change(0x10, 0x18, 20)},
                {change(0x10, 0x18, 21), change(0x00, 0x19, 1)}},
        // A1 dropped on A2: the two knobs change places.
        Gesture{"KnobSwap", [](UndoWindow&, EditorTemplate& v) { dropKnob(v, 0, 1); },
                Messages{change(0x11, 0x19, 1), change(0x11, 0x18, 30), change(0x10, 0x19, 0), change(0x10, 0x18, 20),
                         remoteNumber(1, "000000002")}
                    + kBetaName + Messages{remoteNumber(0, "000000001")} + kAlphaName,
                kBetaNameOnA1 + Messages{remoteNumber(0, "000000002")} + kAlphaNameOnA2
                    + Messages{remoteNumber(1, "000000001"), change(0x10, 0x18, 30), change(0x10, 0x19, 1),
                               change(0x11, 0x18, 20), change(0x11, 0x19, 0)}},
        // A2 copied, pasted on A1.
        Gesture{"KnobPaste",
                [](UndoWindow& t, EditorTemplate& v) {
                    v.form().btnKnob[1]->click();
                    t.rig.window->editCopy();
                    v.form().btnKnob[0]->click();
                    t.rig.window->editPaste();
                },
                Messages{change(0x10, 0x19, 0), change(0x10, 0x18, 20), remoteNumber(0, "000000001")} + kAlphaName,
                kBetaNameOnA1
                    + Messages{remoteNumber(0, "000000002"), change(0x10, 0x18, 30), change(0x10, 0x19, 1)}},
        // The display format chosen: the template becomes a CC template too.
        Gesture{"DisplayFormat",
                [](UndoWindow&, EditorTemplate& v) {
                    QTest::mouseClick(v.form().btnMinus64to63, Qt::LeftButton);
                },
                {change(0x00, 0x19, 0), change(0x10, 0x19, 0)},
                {change(0x10, 0x19, 1), change(0x00, 0x19, 1)}},
        // Knob A1's display name typed and accepted, which also makes the
        // template a CC template.
        Gesture{"DisplayNameEdit",
                [](UndoWindow& t, EditorTemplate& v) {
                    CLineEdit* edit = v.form().editDisplayName;
                    t.rig.window->activateWindow();
                    edit->setFocus(Qt::MouseFocusReason);
                    edit->selectAll();
                    QTest::keyClicks(edit, QStringLiteral("Gain"));
                    QTest::keyClick(edit, Qt::Key_Return);
                },
                Messages{change(0x00, 0x19, 0)} + kAlphaName,
                name(0x10, 0x09, "Gain", 15) + Messages{change(0x00, 0x19, 1)}},
        // The template's name typed and accepted with Return.
        Gesture{"NameEdit",
                [](UndoWindow& t, EditorTemplate& v) {
                    CLineEdit* edit = v.form().editTemplateName;
                    t.rig.window->activateWindow();
                    edit->setFocus(Qt::MouseFocusReason);
                    edit->selectAll();
                    QTest::keyClicks(edit, QStringLiteral("Lead"));
                    QTest::keyClick(edit, Qt::Key_Return);
                },
                name(0x00, 0x00, "Pad", 13), name(0x00, 0x00, "Lead", 13)}),
    [](const ::testing::TestParamInfo<Gesture>& info) { return std::string(info.param.label); });

// Undo and redo of a step made in another template first show that
// template and the knob the step changed, and the keyboard goes along.
TEST_F(UndoWindow, UndoAndRedoShowTheTemplateAndKnobTheyChange)
{
    startOnLine();
    EditorTemplate& v = *view();
    v.form().btnKnob[1]->click();
    QTest::mouseClick(v.form().spinCCNumber->upButton(), Qt::LeftButton); // template 12, A2: 30 -> 31
    // On to template 13 and knob A1, and the keyboard with it.
    QTest::mouseClick(v.form().btnTemplateNumber->upButton(), Qt::LeftButton);
    v.form().btnKnob[0]->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return keyboard->keyboard().currentTemplate() == 13 && rig.api->pendingTemplateSelects().isEmpty(); },
        5000));
    fresh();
    const int cc13 = keyboard->keyboard().editBuffer(13).ccNumber(1);
    ASSERT_EQ(keyboard->keyboard().editBuffer(12).ccNumber(1), 31);

    command(MenuEditUndo)->trigger();
    const Messages undone = fresh();
    ASSERT_FALSE(undone.empty());
    EXPECT_EQ(undone.front(), change(0x20, 0x00, 12)) << "the keyboard is asked to show template 12 first";
    EXPECT_EQ(v.getCurrentTemplateNumber(), 12);
    EXPECT_EQ(v.currentKnob(), 1);
    EXPECT_EQ(v.form().spinCCNumber->value(), 30);
    EXPECT_EQ(keyboard->keyboard().currentTemplate(), 12);
    EXPECT_EQ(keyboard->keyboard().editBuffer(12).ccNumber(1), 30);
    EXPECT_EQ(keyboard->keyboard().editBuffer(13).ccNumber(1), cc13);

    // Elsewhere again: template 14, knob A6.
    QTest::mouseClick(v.form().btnTemplateNumber->upButton(), Qt::LeftButton);
    QTest::mouseClick(v.form().btnTemplateNumber->upButton(), Qt::LeftButton);
    v.form().btnKnob[5]->click();
    ASSERT_EQ(v.getCurrentTemplateNumber(), 14);
    command(MenuEditRedo)->trigger();
    fresh();
    EXPECT_EQ(v.getCurrentTemplateNumber(), 12);
    EXPECT_EQ(v.currentKnob(), 1);
    EXPECT_EQ(v.form().spinCCNumber->value(), 31);
    EXPECT_EQ(keyboard->keyboard().currentTemplate(), 12);
    EXPECT_EQ(keyboard->keyboard().editBuffer(12).ccNumber(1), 31);
}

// The keyboard's musician changes a value after the step: undo and redo
// leave that value as the keyboard has it, do the rest of the step, and say
// so on the window's state line.
TEST_F(UndoWindow, AValueTheKeyboardChangedSinceIsLeftAndTheStateLineSaysSo)
{
    startOnLine();
    QLabel* line = rig.window->keyboardStateLine();
    const ParamAddress cc(0, kShown, 0, 1);
    const ParamAddress controlType(0, kShown, ParamAddress::ControllerControlType, -1);
    // A1: 20 -> 21, and the template becomes a CC template.
    QTest::mouseClick(view()->form().spinCCNumber->upButton(), Qt::LeftButton);
    ASSERT_EQ(rig.api->getParam(controlType).getCurrentValue(), 1);
    std::string error;
    for (const sim::SimOutput& out : keyboard->keyboard().userEditKnob(0, "cc", "50", &error))
        keyboard->sendToEditor(out.bytes);
    ASSERT_EQ(error, "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.api->getParam(cc).getCurrentValue() == 50; }, 5000));
    WindowRig::settle();
    fresh();

    rig.window->activateWindow();
    QTest::keyClick(rig.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fresh(), Messages{change(0x00, 0x19, 0)}) << "only the control type goes back";
    EXPECT_EQ(rig.api->getParam(cc).getCurrentValue(), 50);
    EXPECT_EQ(keyboard->keyboard().editBuffer(kShown).ccNumber(0), 50);
    EXPECT_EQ(rig.api->getParam(controlType).getCurrentValue(), 0);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Undo skipped 1 value the keyboard changed"));

    QTest::keyClick(rig.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(fresh(), Messages{change(0x00, 0x19, 1)});
    EXPECT_EQ(rig.api->getParam(cc).getCurrentValue(), 50);
    EXPECT_EQ(line->text(), QStringLiteral("Redo skipped 1 value the keyboard changed"));

    // A step the keyboard left alone goes back whole, and the note goes.
    QTest::mouseClick(view()->form().spinCCNumber->upButton(), Qt::LeftButton);
    QTest::keyClick(rig.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fresh(), (Messages{change(0x10, 0x18, 51), change(0x10, 0x18, 50)})) << "the click, then the undo";
    EXPECT_FALSE(line->isVisible());
}

// The musician edits off line; the keyboard comes, and the synchronisation
// takes its bank. There is nothing to take back then: a step would write
// values of the bank that was discarded.
TEST_F(UndoWindow, ASynchronisationThatAdoptsTheKeyboardsBankEndsTheHistory)
{
    openWindow();
    rig.panel(OverlayPanel::AutoSync)->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.panel(OverlayPanel::AutoSync); }, 5000));
    const int templ = view()->getCurrentTemplateNumber();
    QTest::mouseClick(view()->form().spinCCNumber->upButton(), Qt::LeftButton);
    ASSERT_TRUE(command(MenuEditUndo)->isEnabled());

    rig.window->autoSync(false, false); // as the keyboard's arrival does
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.panel(OverlayPanel::AutoSync) != nullptr; }, 5000));
    synchronise();
    const ParamAddress cc(0, templ, 0, 1);
    const int adopted = KeyboardEmulator::ccOf(KeyboardEmulator::kEditBuffer, templ, 0);
    ASSERT_EQ(rig.api->getParam(cc).getCurrentValue(), adopted);
    fresh();

    EXPECT_FALSE(command(MenuEditUndo)->isEnabled());
    EXPECT_FALSE(command(MenuEditRedo)->isEnabled());
    rig.window->activateWindow();
    QTest::keyClick(rig.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fresh(), Messages{}) << "nothing sent";
    EXPECT_EQ(rig.api->getParam(cc).getCurrentValue(), adopted);
    EXPECT_EQ(keyboard->keyboard().editBuffer(templ).ccNumber(0), adopted);
}

// A bank opened from a file replaces the one the steps were taken in.
TEST_F(UndoWindow, OpeningABankEndsTheHistory)
{
    startOnLine();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("other.X5R"));
    ASSERT_TRUE(EditorFile::save(rig.api.get(), 0, path));
    QTest::mouseClick(view()->form().spinCCNumber->upButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.api->canUndo());
    rig.notifier("fileEditFlag")->setMemAPICurrentValue(0); // nothing to ask about
    rig.window->fileOpen(path);
    WindowRig::settle();
    ASSERT_EQ(rig.notifier("fileName")->getMemAPIString(), path);
    EXPECT_FALSE(rig.api->canUndo());
    EXPECT_FALSE(rig.api->canRedo());
    EXPECT_EQ(rig.api->getParam(ParamAddress(0, kShown, 0, 1)).getCurrentValue(), 20) << "the file's value";
}

// Each reset puts data from elsewhere in place of the bank: nothing of
// before it can be taken back.
TEST_F(UndoWindow, ALibraryResetEndsTheHistory)
{
    const struct {
        const char* label;
        void (EditorMainWindow::*reset)();
    } resets[] = {{"stored data", &EditorMainWindow::resetStoredData},
                  {"data at start-up", &EditorMainWindow::restoreHWBackup},
                  {"factory settings", &EditorMainWindow::resetFactorySet}};
    startOnLine();
    for (const auto& r : resets) {
        SCOPED_TRACE(r.label);
        rig.api->setONLINEstate(0); // the resets' synchronisation is no part of this
        QTest::mouseClick(view()->form().spinCCNumber->upButton(), Qt::LeftButton);
        ASSERT_TRUE(rig.api->canUndo());
        (rig.window.get()->*r.reset)();
        WindowRig::settle();
        EXPECT_FALSE(rig.api->canUndo());
        EXPECT_FALSE(rig.api->canRedo());
        EXPECT_FALSE(command(MenuEditUndo)->isEnabled());
    }
}

TEST_F(UndoWindow, ChangesFromTheKeyboardAreNoSteps)
{
    startOnLine();
    // The keyboard's user turns knob A1's CC number to 99.
    keyboard->sendToEditor({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x10, 0x18, 99, 0xF7});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rig.api->getParam(ParamAddress(0, kShown, 0, 1)).getCurrentValue() == 99; }, 5000));
    WindowRig::settle();
    EXPECT_FALSE(rig.api->canUndo());
    EXPECT_FALSE(command(MenuEditUndo)->isEnabled());
}

TEST_F(UndoWindow, ShortcutsTakeBackAndRedoAndNewClearsTheHistory)
{
    startOnLine();
    QTest::mouseClick(view()->form().spinCCNumber->upButton(), Qt::LeftButton);
    QTest::mouseClick(view()->form().spinCCNumber->upButton(), Qt::LeftButton);
    ASSERT_EQ(undoSteps(), 2);
    const ParamAddress cc(0, kShown, 0, 1);

    rig.window->activateWindow();
    QTest::keyClick(rig.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rig.api->getParam(cc).getCurrentValue(), 21);
    QTest::keyClick(rig.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rig.api->getParam(cc).getCurrentValue(), 20);
    QTest::keyClick(rig.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rig.api->getParam(cc).getCurrentValue(), 21);

    // A new step after an undo: the step undone cannot come back.
    QTest::mouseClick(view()->form().spinCCNumber->downButton(), Qt::LeftButton);
    EXPECT_FALSE(command(MenuEditRedo)->isEnabled());

    rig.notifier("fileEditFlag")->setMemAPICurrentValue(0); // nothing to ask about
    rig.window->fileNew();
    WindowRig::settle();
    EXPECT_FALSE(rig.api->canUndo());
    EXPECT_FALSE(rig.api->canRedo());
    EXPECT_FALSE(command(MenuEditUndo)->isEnabled());
}

TEST_F(UndoWindow, SavingKeepsTheStepsToUndo)
{
    startOnLine();
    QTest::mouseClick(view()->form().spinCCNumber->upButton(), Qt::LeftButton);
    // What a save does once the file is written: the file mark goes out.
    rig.notifier("fileEditFlag")->setMemAPICurrentValue(0);
    WindowRig::settle();
    EXPECT_TRUE(command(MenuEditUndo)->isEnabled());
}

TEST_F(UndoWindow, AnOpenPanelHoldsUndoBack)
{
    startOnLine();
    QTest::mouseClick(view()->form().spinCCNumber->upButton(), Qt::LeftButton);
    ASSERT_TRUE(command(MenuEditUndo)->isEnabled());
    rig.window->overlayHost()->windowLock(); // as any panel does while open
    EXPECT_FALSE(command(MenuEditUndo)->isEnabled());
    rig.window->editUndo(); // the shortcut reaches the window anyway
    EXPECT_EQ(rig.api->getParam(ParamAddress(0, kShown, 0, 1)).getCurrentValue(), 21);
    rig.window->overlayHost()->windowUnlock();
    EXPECT_TRUE(command(MenuEditUndo)->isEnabled());
}

TEST(UndoRules, UndoAndRedoOnlyInTheTemplateEditorAndNotWhileHeld)
{
    struct Case {
        int view;
        bool canUndo, canRedo, locked;
        bool undo, redo;
    } const cases[] = {
        {0, true, true, false, true, true},    {0, false, false, false, false, false},
        {0, true, false, false, true, false},  {0, false, true, false, false, true},
        {0, true, true, true, false, false},   {1, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << " locked " << c.locked);
        MenuInputs in;
        in.view = c.view;
        in.libraryAvailable = true;
        in.canUndo = c.canUndo;
        in.canRedo = c.canRedo;
        in.locked = c.locked;
        const MenuState s = menuState(in);
        EXPECT_EQ(s.undo, c.undo);
        EXPECT_EQ(s.redo, c.redo);
    }
}

} // namespace
