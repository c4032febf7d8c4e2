// Seeded random sequences of a musician's gestures on the whole window (knob
// clicks, the template spin's wheel, the CC spin, typing into the name
// fields and leaving them open or not, shortcuts, menu commands, undo and
// redo) interleaved with what the musician does on the keyboard itself
// (another template, a knob's value), on line with the simulator. After
// every gesture: the keyboard's edit buffers equal bank 0, and no template
// changed that no gesture aimed at. At the end, undo of everything gives
// the start back and redo of everything gives the end back, for every value
// the keyboard did not change.
//
// ZENO_GESTURE_SEED replays one sequence, ZENO_GESTURE_RUNS and
// ZENO_GESTURE_STEPS make the run longer; a failure prints its seed and
// the gestures that led to it.
#include "tests/app/OnLineWindow.h"

#include "editor/app/views/EditorTemplate.h"
#include "editor/app/views/EditorTemplateForm.h"
#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/CRadioButton.h"
#include "editor/widgets/CSpinButton.h"
#include "tests/protocol/KeyboardEmulator.h"
#include "tests/protocol/ProtocolTestSupport.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <gtest/gtest.h>

namespace {

using prototest::waitUntil;

constexpr int kTemplates = 50;
constexpr int kKnobs = 12;
// Fields of a template in a fixed order: name, host name, control type,
// then per knob display name, CC number, display format, remote number.
constexpr int kCommonFields = 3;
constexpr int kKnobFields = 4;
constexpr int kFields = kCommonFields + kKnobs * kKnobFields;

int knobField(int knob, int which) { return kCommonFields + knob * kKnobFields + which; }

std::string fieldName(int field)
{
    static const char* const common[] = {"template name", "host name", "control type"};
    static const char* const perKnob[] = {"display name", "CC number", "display format", "remote number"};
    if (field < kCommonFields)
        return common[field];
    return "knob " + std::to_string((field - kCommonFields) / kKnobFields) + " "
        + perKnob[(field - kCommonFields) % kKnobFields];
}

std::string trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

using TemplateImage = std::array<std::string, kFields>;
using BankImage = std::array<TemplateImage, kTemplates>;

TemplateImage fromMemory(RemoteMemAPI& api, int t)
{
    const auto text = [&](int c, int p) { return trimmed(api.getParamQString(ParamAddress(0, t, c, p)).toStdString()); };
    const auto number = [&](int c, int p) {
        return std::to_string(api.getParam(ParamAddress(0, t, c, p)).getCurrentValue());
    };
    TemplateImage image;
    image[0] = text(13, -1);
    image[1] = text(15, -1);
    image[2] = number(14, -1);
    for (int k = 0; k < kKnobs; ++k) {
        image[std::size_t(knobField(k, 0))] = text(k, 0);
        image[std::size_t(knobField(k, 1))] = number(k, 1);
        image[std::size_t(knobField(k, 2))] = number(k, 2);
        image[std::size_t(knobField(k, 3))] = text(k, 3);
    }
    return image;
}

TemplateImage fromKeyboard(const sim::SimTemplate& data)
{
    TemplateImage image;
    image[0] = trimmed(data.templateName());
    image[1] = trimmed(data.vstiName());
    image[2] = std::to_string(data.controlType());
    for (int k = 0; k < kKnobs; ++k) {
        image[std::size_t(knobField(k, 0))] = trimmed(data.displayName(k));
        image[std::size_t(knobField(k, 1))] = std::to_string(data.ccNumber(k));
        image[std::size_t(knobField(k, 2))] = std::to_string(data.displayFormat(k));
        image[std::size_t(knobField(k, 3))] = trimmed(data.remoteNumber(k));
    }
    return image;
}

// The differences of two banks, in words; empty when equal.
std::string differences(const BankImage& expected, const BankImage& actual, const std::set<std::pair<int, int>>& skip,
                        const char* expectedName, const char* actualName)
{
    std::ostringstream out;
    int shown = 0;
    for (int t = 0; t < kTemplates; ++t) {
        for (int f = 0; f < kFields; ++f) {
            if (skip.count({t, f}) || expected[std::size_t(t)][std::size_t(f)] == actual[std::size_t(t)][std::size_t(f)])
                continue;
            if (shown++ < 8)
                out << "  template " << t + 1 << " " << fieldName(f) << ": " << expectedName << " '"
                    << expected[std::size_t(t)][std::size_t(f)] << "', " << actualName << " '"
                    << actual[std::size_t(t)][std::size_t(f)] << "'\n";
        }
    }
    if (shown > 8)
        out << "  ... and " << shown - 8 << " more\n";
    return out.str();
}

unsigned long envNumber(const char* name, unsigned long fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtoul(value, nullptr, 10) : fallback;
}

class GestureInterleaving : public ::testing::Test, public OnLineWindow {
public:
    // The whole editor, started and synchronised with the keyboard.
    bool startSynchronised()
    {
        start(true);
        rig.window->activateWindow();
        return QTest::qWaitForWindowActive(rig.window.get()) && clickStart() && waitOnline();
    }

    EditorTemplate* view() { return dynamic_cast<EditorTemplate*>(rig.window->templateView()); }
    const Ui_EditorTemplate& ui() { return view()->form(); }
    int shownTemplate() { return view()->getCurrentTemplateNumber(); }

    BankImage memoryBank()
    {
        BankImage bank;
        for (int t = 0; t < kTemplates; ++t)
            bank[std::size_t(t)] = fromMemory(*rig.api, t);
        return bank;
    }
    BankImage keyboardBank()
    {
        BankImage bank;
        for (int t = 0; t < kTemplates; ++t)
            bank[std::size_t(t)] = fromKeyboard(keyboard->editBuffer(t));
        return bank;
    }

    // Whatever the editor sent has arrived: a value of the shown template
    // is changed and put back, outside any gesture, and both messages must
    // be the keyboard's last two.
    bool settle()
    {
        WindowRig::settle();
        const int t = shownTemplate();
        const ParamAddress cc(0, t, 11, 1);
        const int value = int(rig.api->getParam(cc).getCurrentValue());
        const int marker = value == 0x70 + (markers % 8) ? 0x78 : 0x70 + (markers % 8);
        ++markers;
        rig.api->setParam(cc, long(marker));
        rig.api->setParam(cc, long(value));
        const auto message = [](int v) {
            return KeyboardEmulator::Bytes{0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, 0x1B, 0x18, static_cast<unsigned char>(v),
                                           0xF7};
        };
        return waitUntil([&] {
            const auto got = keyboard->received();
            return got.size() >= 2 && got[got.size() - 2] == message(marker) && got.back() == message(value);
        });
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : rig.window.get();
        QTest::keyClick(target, k, modifiers);
    }
    void wheel(QWidget* widget, int notches)
    {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }

    int markers = 0;
};

// One sequence: returns an empty string when every invariant held, else
// what failed.
struct Sequence {
    GestureInterleaving& t;
    std::mt19937 random;
    std::vector<std::string> log;
    std::set<int> aimed;                     // templates the gestures aimed at
    std::map<std::pair<int, int>, std::string> keyboardWord; // (template, field) -> the keyboard's last value
    BankImage start;

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    std::string check(const char* when)
    {
        if (!t.settle())
            return std::string("the keyboard never received the marker ") + when;
        const BankImage memory = t.memoryBank();
        std::string diff = differences(memory, t.keyboardBank(), {}, "bank 0", "keyboard");
        if (!diff.empty())
            return std::string("the keyboard's edit buffers differ from bank 0 ") + when + ":\n" + diff;
        std::set<std::pair<int, int>> aimedCells;
        for (int templ : aimed)
            for (int f = 0; f < kFields; ++f)
                aimedCells.insert({templ, f});
        diff = differences(start, memory, aimedCells, "start", "now");
        if (!diff.empty())
            return std::string("a template no gesture aimed at changed ") + when + ":\n" + diff;
        return {};
    }

    void typeInto(CLineEdit* field, const std::string& text, int finish)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, QString::fromStdString(text));
        if (finish == 0)
            QTest::keyClick(field, Qt::Key_Return);
        else if (finish == 1)
            QTest::keyClick(field, Qt::Key_Escape);
        // 2: left open for the next gesture.
    }

    // One gesture, chosen and done; its words go to the log.
    void gesture()
    {
        static const char* const words[] = {"Bass", "Lead", "Pad 2", "Keys", "Brass"};
        static const char* const finishes[] = {"Return", "Escape", "left open"};
        const Ui_EditorTemplate& ui = t.ui();
        const int shown = t.shownTemplate();
        std::ostringstream what;
        switch (pick(14)) {
        case 0: {
            const int k = pick(kKnobs);
            what << "click knob " << k;
            QTest::mouseClick(ui.btnKnob[std::size_t(k)], Qt::LeftButton);
            break;
        }
        case 1: {
            const int notches = pick(2) ? 1 : -1;
            what << "wheel " << notches << " over the template number";
            t.wheel(ui.btnTemplateNumber, notches);
            break;
        }
        case 2: {
            const bool up = pick(2);
            what << "CC spin " << (up ? "up" : "down");
            aimed.insert(shown);
            QTest::mouseClick(up ? ui.spinCCNumber->upButton() : ui.spinCCNumber->downButton(), Qt::LeftButton);
            break;
        }
        case 3:
        case 4: {
            const bool templateName = pick(2);
            const std::string text = words[pick(5)];
            const int finish = pick(3);
            what << "type '" << text << "' into the " << (templateName ? "template" : "display") << " name, "
                 << finishes[finish];
            aimed.insert(shown);
            typeInto(templateName ? ui.editTemplateName : ui.editDisplayName, text, finish);
            break;
        }
        case 5:
            what << "Ctrl+C";
            t.key(Qt::Key_C, Qt::ControlModifier);
            break;
        case 6:
            what << "Ctrl+V";
            aimed.insert(shown);
            t.key(Qt::Key_V, Qt::ControlModifier);
            break;
        case 7:
            what << "Edit > Initialize Template";
            aimed.insert(shown);
            t.rig.window->action(QStringLiteral("Initialize Template"))->trigger();
            break;
        case 8:
            what << "Ctrl+Z";
            t.key(Qt::Key_Z, Qt::ControlModifier);
            break;
        case 9:
            what << "Ctrl+Shift+Z";
            t.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case 10: {
            const bool wide = pick(2);
            what << "display format " << (wide ? "-64..63" : "0..127");
            aimed.insert(shown);
            QTest::mouseClick(wide ? ui.btnMinus64to63 : ui.btn0to127, Qt::LeftButton);
            break;
        }
        case 11: {
            const bool cc = pick(2);
            what << "control type " << (cc ? "CC" : "remote");
            aimed.insert(shown);
            QTest::mouseClick(cc ? ui.btnCC : ui.btnRemote, Qt::LeftButton);
            break;
        }
        case 12: {
            const int templ = pick(4);
            what << "keyboard: select template " << templ + 1;
            t.keyboard->selectTemplate(templ);
            waitUntil([&] { return t.shownTemplate() == templ; });
            break;
        }
        default: {
            const int k = pick(kKnobs);
            const int kind = pick(3);
            static const char* const fields[] = {"name", "cc", "format"};
            const std::string value = kind == 0 ? words[pick(5)] : std::to_string(kind == 1 ? pick(128) : pick(2));
            const int templ = t.keyboard->currentTemplate();
            what << "keyboard: knob " << k << " " << fields[kind] << " " << value << " (template " << templ + 1 << ")";
            if (t.keyboard->editKnob(k, fields[kind], value)) {
                aimed.insert(templ);
                const int field = knobField(k, kind);
                keyboardWord[{templ, field}] = fromKeyboard(t.keyboard->editBuffer(templ))[std::size_t(field)];
                waitUntil([&] {
                    return fromMemory(*t.rig.api, templ)[std::size_t(field)] == keyboardWord[{templ, field}];
                });
            }
            break;
        }
        }
        log.push_back(what.str());
    }

    // Undo or redo until there is nothing left; the count of steps taken.
    int replayAll(bool undoing)
    {
        QAction* command = t.rig.window->action(QString::fromLatin1(undoing ? "Undo" : "Redo"));
        int steps = 0;
        for (; steps < 200; ++steps) {
            t.rig.window->updatesMenuEnabled();
            if (!command->isEnabled())
                break;
            if (undoing)
                t.key(Qt::Key_Z, Qt::ControlModifier);
            else
                t.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            if (!t.settle())
                break;
        }
        return steps;
    }

    std::string run(int steps)
    {
        start = t.memoryBank();
        if (std::string failed = check("at the start"); !failed.empty())
            return failed;
        for (int i = 0; i < steps; ++i) {
            gesture();
            if (std::string failed = check("after it"); !failed.empty())
                return failed;
        }
        // Leave any field open, as a musician would before undoing.
        QTest::mouseClick(t.ui().btnKnob[0], Qt::LeftButton);
        log.push_back("click knob 0");
        if (std::string failed = check("after it"); !failed.empty())
            return failed;
        // The end is the last step there is: steps undone in the sequence
        // come back first.
        log.push_back("redo what is left (" + std::to_string(replayAll(false)) + " steps)");
        if (std::string failed = check("after it"); !failed.empty())
            return failed;
        const BankImage end = t.memoryBank();

        // Values the keyboard changed follow the undo history's own rule
        // (a step is not replayed over a value that is no longer what it
        // left), which the memory's model test checks; here they are left
        // out.
        std::set<std::pair<int, int>> keyboardCells;
        for (const auto& [cell, value] : keyboardWord)
            keyboardCells.insert(cell);
        log.push_back("undo everything (" + std::to_string(replayAll(true)) + " steps)");
        if (std::string failed = check("after it"); !failed.empty())
            return failed;
        std::string diff = differences(start, t.memoryBank(), keyboardCells, "start", "after undo");
        if (!diff.empty())
            return "undo of everything did not give the start back:\n" + diff;

        log.push_back("redo everything (" + std::to_string(replayAll(false)) + " steps)");
        if (std::string failed = check("after it"); !failed.empty())
            return failed;
        diff = differences(end, t.memoryBank(), keyboardCells, "end", "after redo");
        if (!diff.empty())
            return "redo of everything did not give the end back:\n" + diff;
        return {};
    }
};

TEST_F(GestureInterleaving, EveryEditLandsWhereItWasAimed)
{
    const bool replaying = std::getenv("ZENO_GESTURE_SEED") != nullptr;
    const int runs = replaying ? 1 : int(envNumber("ZENO_GESTURE_RUNS", 2));
    const int steps = int(envNumber("ZENO_GESTURE_STEPS", 25));
    ASSERT_TRUE(startSynchronised());
    for (int run = 0; run < runs; ++run) {
        const auto seed = replaying ? unsigned(envNumber("ZENO_GESTURE_SEED", 0)) : std::random_device{}();
        Sequence sequence{*this, std::mt19937(seed), {}, {}, {}, {}};
        const std::string failed = sequence.run(steps);
        if (!failed.empty()) {
            std::ostringstream replay;
            replay << failed << "\nReplay with ZENO_GESTURE_SEED=" << seed << " ZENO_GESTURE_STEPS=" << steps
                   << "; the gestures:\n";
            for (std::size_t i = 0; i < sequence.log.size(); ++i)
                replay << "  " << i + 1 << ". " << sequence.log[i] << "\n";
            FAIL() << replay.str();
        }
        // The next run starts where this one ended, with a history of its own.
        rig.api->clearUndoHistory();
    }
}

} // namespace
