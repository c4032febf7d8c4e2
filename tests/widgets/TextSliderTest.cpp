// The text slider: dragging, the wheel, the shown text and typing a number.
#include "editor/widgets/CTextSlider.h"

#include "ControlsTestSupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLineEdit>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWheelEvent>

#include <vector>

using namespace controlstest;

namespace {

TEST(TextSliderFactor, PerPixelFactorByRangeAndShift)
{
    struct Case {
        int range;
        bool shift;
        double factor;
    } const cases[] = {
        {127, false, 1.0},   {3, false, 0.125},   {8, false, 0.125},  {9, false, 0.25},
        {16, false, 0.25},   {17, false, 0.5},    {32, false, 0.5},   {33, false, 1.0},
        {999, false, 1.0},   {1000, false, 10.0}, {5000, false, 10.0}, {127, true, 0.25},
        {3, true, 0.03125},  {20, true, 0.125},   {1000, true, 1.0},   {65535, true, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " shift " << c.shift);
        EXPECT_DOUBLE_EQ(textSliderPixelFactor(c.range, c.shift), c.factor);
    }
}

// Moves with the left button held, as the window system reports them.
void dragMove(CTextSlider& slider, QPoint local, Qt::KeyboardModifiers modifiers = {})
{
    // The changed button is NoButton while LeftButton is among the held buttons, as in a real drag
    // move. The global point comes from mapToGlobal so that the local and screen positions of the
    // move agree.
    QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(slider.mapToGlobal(local)), Qt::NoButton,
                      Qt::LeftButton, modifiers);
    // sendEvent delivers the move synchronously, so the value can be read straight after the call.
    QCoreApplication::sendEvent(&slider, &event);
}

// One drag per case: the slider starts at start within minimum..maximum, each entry of moves is
// sent once, and after is the value expected once the button is released.
struct DragCase {
    int minimum;
    int maximum;
    int start;
    std::vector<int> moves; // each a vertical distance from the centre
    bool shift;
    int after;
};

TEST(TextSliderDrag, StepsPerPixelFollowTheRange)
{
    // With range 3 the factor is 0.125, so eight one-pixel moves add up to exactly one step (8 ×
    // 0.125 = 1), while seven give 0.875, which is not yet a step.
    const std::vector<int> eightUp(8, -1);
    const std::vector<int> sevenUp(7, -1);
    // Every move is measured from the centre, not from the previous move, so the pointer is taken
    // to be back at the centre each time: {-10, 4} goes 64 → 74 → 70. For 0..2000 a 3-pixel move
    // gives 100 + 3 × 10 = 130, or 3 × 1 = 103 with Shift. Three pixels with Shift on 0..127 give
    // only 0.75, so the value stays at 64.
    const DragCase cases[] = {
        {0, 127, 64, {-1}, false, 65},         // one per pixel
        {0, 127, 64, {-10, 4}, false, 70},     // downwards is less
        {0, 127, 64, {-200}, false, 127},      // held at the top
        {0, 127, 64, {300}, false, 0},
        {0, 3, 0, eightUp, false, 1},          // one per eight pixels...
        {0, 3, 0, sevenUp, false, 0},          // ...and seven are not yet one
        {0, 3, 0, {-4, -4}, false, 1},         // the part of a step is kept
        {0, 127, 64, {-1, -1, -1, -1}, true, 65}, // Shift: one per four pixels
        {0, 127, 64, {-3}, true, 64},
        {0, 2000, 100, {-3}, false, 130},      // wide ranges: ten per pixel
        {0, 2000, 100, {-3}, true, 103},       // and one with Shift
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " moves " << c.moves.size() << " shift "
                                        << c.shift);
        // A fresh slider for each case, so no leftover part of a step carries from one case to the
        // next.
        CTextSlider slider;
        slider.resize(60, 20);
        slider.setRange(c.minimum, c.maximum);
        slider.setValue(c.start);
        ASSERT_TRUE(showAndWait(slider));
        const QPoint centre = slider.rect().center();
        // The press is at (5, 5), away from the centre (29, 9) of a 60×20 rect. The expected
        // values only add up when moves count from the centre, so the press point must not enter
        // the result.
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(5, 5));
        for (int dy : c.moves)
            dragMove(slider, centre + QPoint(0, dy), c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        // Releasing at the centre adds no distance, so the value is the one the moves left.
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, centre);
        EXPECT_EQ(slider.value(), c.after);
    }
}

// Press hides the pointer and moves it to the centre. A 5-pixel move up raises 10 to 15 at factor
// 1.0 and puts the pointer back at the centre. Release returns the pointer to the press point,
// shows the arrow again and ends the grab.
TEST(TextSliderDrag, PointerIsHiddenHeldAtTheCentreAndGivenBack)
{
    CTextSlider slider;
    slider.resize(60, 20);
    slider.setRange(0, 127);
    slider.setValue(10);
    ASSERT_TRUE(showAndWait(slider));
    const QPoint press(7, 4);
    const QPoint centre = slider.mapToGlobal(slider.rect().center());
    QTest::mousePress(&slider, Qt::LeftButton, {}, press);
    EXPECT_EQ(slider.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(QCursor::pos(slider.screen()), centre);
    dragMove(slider, slider.rect().center() + QPoint(0, -5));
    EXPECT_EQ(slider.value(), 15);
    EXPECT_EQ(QCursor::pos(slider.screen()), centre) << "put back to the centre after the move";
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, slider.rect().center());
    EXPECT_EQ(QCursor::pos(slider.screen()), slider.mapToGlobal(press));
    EXPECT_EQ(slider.cursor().shape(), Qt::ArrowCursor) << "the normal pointer is back";
    EXPECT_FALSE(slider.pointerGrab().isActive());
}

// A window system that keeps the pointer where the user put it.
class UnmovablePointer : public PointerDevice {
public:
    // The test sets where; pos ignores the screen and reports it unchanged.
    QPoint pos(QScreen*) const override { return where; }
    // Only counts the request, so the pointer never moves and the slider is left to cope with a
    // window system that refuses warping.
    void setPos(QScreen*, QPoint) override { ++attempts; }
    QPoint where;
    int attempts = 0;
};

TEST(TextSliderDrag, WithoutWarpingMovesCountFromThePreviousOne)
{
    UnmovablePointer pointer;
    CTextSlider slider(nullptr, pointer);
    slider.resize(60, 20);
    slider.setRange(0, 127);
    slider.setValue(10);
    ASSERT_TRUE(showAndWait(slider));
    const QPoint press(30, 15); // five below the centre
    pointer.where = slider.mapToGlobal(press);
    QTest::mousePress(&slider, Qt::LeftButton, {}, press);
    // The pointer reported no change after the slider asked to move it, and the test expects the
    // slider to notice this and not treat the pointer as warped.
    EXPECT_FALSE(slider.pointerGrab().isWarping());
    EXPECT_EQ(slider.cursor().shape(), Qt::BlankCursor);
    for (int y : {12, 9, 11}) {
        pointer.where = slider.mapToGlobal(QPoint(30, y));
        dragMove(slider, QPoint(30, y));
    }
    // 15 → 12 → 9 → 11: up 3, up 3, down 2.
    EXPECT_EQ(slider.value(), 14);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(30, 11));
    EXPECT_EQ(slider.cursor().shape(), Qt::ArrowCursor);
    EXPECT_GE(pointer.attempts, 2) << "the pointer was asked back to where the press was";
}

// An angle delta of 120 is one notch and one step: 120 gives 20 → 21 and −360 gives 20 → 17.
// Partial notches accumulate: two 40s reach only 80 and leave 20, while three reach 120 and give
// 21.
TEST(TextSliderWheel, OneStepPerNotch)
{
    struct Case {
        std::vector<int> angles;
        int after;
    } const cases[] = {{{120}, 21}, {{-360}, 17}, {{40, 40}, 20}, {{40, 40, 40}, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.angles.front() << " of " << c.angles.size());
        CTextSlider slider;
        slider.setRange(0, 127);
        slider.setValue(20);
        for (int angle : c.angles) {
            // The arguments are the local and global positions, an empty pixel delta, the vertical
            // angle delta, no buttons or modifiers, no scroll phase and no inversion.
            QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&slider, &event);
        }
        EXPECT_EQ(slider.value(), c.after);
    }
}

// The format is applied to value × multiplier + offset: 3 × 2 + 5 = 11, which "%.1f Hz" shows as
// "11.0 Hz".
TEST(TextSliderText, FormatAppliesToTheScaledValue)
{
    CTextSlider slider;
    slider.setRange(0, 127);
    slider.setValue(3);
    EXPECT_EQ(slider.displayText(), QStringLiteral("3"));
    slider.setOffset(5);
    slider.setMultiplier(2);
    slider.setFormat(QStringLiteral("%.1f Hz"));
    EXPECT_EQ(slider.displayText(), QStringLiteral("11.0 Hz"));
    // A format that would read a string that is not there shows the default.
    slider.setFormat(QStringLiteral("%s"));
    // "%s" is replaced by the fallback "%.0f", which prints 11 without a decimal.
    EXPECT_EQ(slider.displayText(), QStringLiteral("11"));
}

// A format is kept only when it holds exactly one floating conversion (f or g, with flags, width
// and precision allowed) plus literal text and %%. Integer, string and %n conversions, two
// conversions, no conversion at all and a width of 999 fall back to "%.0f".
TEST(TextSliderText, OnlyOneNumberConversionIsUsedAsFormat)
{
    struct Case {
        const char* format;
        bool kept;
    } const cases[] = {
        {"%.0f", true}, {"%+4.1f dB", true}, {"%.1f%%", true}, {"%g", true}, {"%s", false},
        {"%d", false},  {"%f %f", false},    {"100%%", false}, {"%999f", false}, {"%n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const QString format = QString::fromLatin1(c.format);
        EXPECT_EQ(textSliderSafeFormat(format), c.kept ? format : QStringLiteral("%.0f"));
    }
}

TEST(TextSliderText, MemoryChangeRepaintsTheShownNumber)
{
    // Memory comes from the test support; bind connects the slider to it through the named address
    // set below.
    Memory memory;
    CTextSlider slider;
    slider.resize(60, 20);
    slider.setNamedAddress(QStringLiteral("knobA1/ccNumber"));
    memory.bind(&slider);
    ASSERT_TRUE(showAndWait(slider));
    // Lets the first paints finish before taking the count, so only a repaint caused by the memory
    // write can raise it.
    QCoreApplication::processEvents();
    const int before = slider.doubleBuffer().rebuildCount();
    // The test expects a write at (0, 1) to reach the slider bound to "knobA1/ccNumber".
    memory.set(0, 1, 77);
    EXPECT_EQ(slider.value(), 77);
    EXPECT_EQ(slider.displayText(), QStringLiteral("77"));
    // The repaint runs from the event loop, so events are processed before the count is checked
    // again.
    QCoreApplication::processEvents();
    EXPECT_GT(slider.doubleBuffer().rebuildCount(), before);
}

// Offset and multiplier to set, the text typed into the editor, and the value expected in both the
// slider and memory.
struct EditCase {
    double offset;
    double multiplier;
    const char* typed;
    int value;
};

// Each test gets a shown slider bound to memory with direct edit on, which double-click editing
// needs.
class TextSliderEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        slider.resize(60, 20);
        slider.setNamedAddress(QStringLiteral("knobA1/ccNumber"));
        slider.setDirectEdit(true);
        memory.bind(&slider);
        ASSERT_TRUE(showAndWait(slider));
    }
    // A double-click at the centre opens the editor; slider.editor() is null when none opened.
    QLineEdit* open()
    {
        QTest::mouseDClick(&slider, Qt::LeftButton, {}, slider.rect().center());
        return slider.editor();
    }
    Memory memory;
    CTextSlider slider;
};

TEST_F(TextSliderEdit, TypedNumberIsTakenBackThroughOffsetAndMultiplier)
{
    // A typed number goes back through (typed − offset) / multiplier, cut to an integer: 20 with
    // multiplier 0.5 gives 40. A number above the range is held at 127.
    const EditCase cases[] = {
        {5, 2, "11", 3},       // shown as 3 × 2 + 5
        {0, 1, "42", 42},
        {0, 1, "4.5", 45},     // whole numbers only: the point is refused
        {0.5, 1, "10.7", 10},  // a fractional offset takes a real number
        {5, 2, "4", 0},        // (4 − 5) / 2 is −0.5, whose integer part is 0
        {0, 1, "99999999999999", 127},
        {0, 0.5, "20", 40},
        {0, 0, "20", 1}, // no multiplier to undo: nothing changes
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " multiplier " << c.multiplier << " typed "
                                        << c.typed);
        // Resets the value to 1 before every case, so one case cannot affect the next and the
        // zero-multiplier case can show that 1 is kept.
        memory.set(0, 1, 1);
        slider.setOffset(c.offset);
        slider.setMultiplier(c.multiplier);
        QLineEdit* editor = open();
        ASSERT_NE(editor, nullptr);
        // The editor opens with the shown text fully selected, so the typed keys replace it
        // instead of appending.
        EXPECT_EQ(editor->text(), slider.displayText());
        EXPECT_EQ(editor->selectedText(), slider.displayText());
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        // Return both takes the number and closes the editor.
        EXPECT_EQ(slider.editor(), nullptr);
        EXPECT_EQ(slider.value(), c.value);
        EXPECT_EQ(memory.value(0, 1), c.value);
    }
}

TEST_F(TextSliderEdit, EscapeChangesNothing)
{
    memory.set(0, 1, 9);
    QLineEdit* editor = open();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("55"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(slider.editor(), nullptr);
    EXPECT_EQ(slider.value(), 9);
    EXPECT_EQ(memory.value(0, 1), 9);
}

// Maximum length 2 and the pattern [0-4]* act together on "3945": 3 is kept, 9 is refused by the
// pattern, 4 is kept, and 5 is refused, giving "34".
TEST_F(TextSliderEdit, OnlyWithDirectEditAndItsOwnSettings)
{
    slider.setEditMaxLength(2);
    slider.setEditValidatorRegExp(QStringLiteral("[0-4]*"));
    QLineEdit* editor = open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maxLength(), 2);
    QTest::keyClicks(editor, QStringLiteral("3945"));
    EXPECT_EQ(editor->text(), QStringLiteral("34"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(slider.value(), 34);

    // With direct edit off, the same double-click opens no editor.
    slider.setDirectEdit(false);
    EXPECT_EQ(open(), nullptr);
}

} // namespace

namespace {

// The slider keys and typing while the slider has focus: what a musician
// does without the mouse. Every use reports actionTriggered (the view makes
// a knob CC on it), and what the trigger sets off joins the same undo step.
class TextSliderKeys : public ::testing::Test {
protected:
    // Focus is needed for key clicks to reach the slider, and the memory state is set only after
    // the slider is shown and focused.
    void SetUp() override
    {
        slider.resize(60, 20);
        slider.setNamedAddress(QStringLiteral("knobA1/ccNumber"));
        slider.setDirectEdit(true);
        memory.bind(&slider);
        // As the view does: a use of the number turns the template to CC.
        QObject::connect(&slider, &QAbstractSlider::actionTriggered, &slider, [this] {
            ++triggers;
            UserGesture gesture(&memory.api); // as a button the user clicks
            memory.set(14, -1, 1);
        });
        ASSERT_TRUE(showAndWait(slider));
        slider.activateWindow();
        slider.setFocus(Qt::OtherFocusReason);
        // Starts at 50 with (14, -1) at 0 and an empty undo history, so canUndo turns false after
        // exactly one undo.
        memory.set(0, 1, 50);
        memory.set(14, -1, 0);
        memory.api.clearUndoHistory();
    }
    Memory memory;
    CTextSlider slider;
    int triggers = 0;
};

// Up and Right step by +1, Down and Left by −1, PageUp and PageDown by ±10, and Home and End go to
// 0 and 127. Each key must fire one trigger, and one undo must take back the value and the (14,
// -1) write together.
TEST_F(TextSliderKeys, EachKeyStepsAndIsOneUndoStepWithWhatItTriggers)
{
    const struct {
        Qt::Key key;
        int value;
    } cases[] = {
        {Qt::Key_Up, 51},       {Qt::Key_Right, 51},    {Qt::Key_Down, 49}, {Qt::Key_Left, 49},
        {Qt::Key_PageUp, 60},   {Qt::Key_PageDown, 40}, {Qt::Key_Home, 0},  {Qt::Key_End, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        triggers = 0;
        QTest::keyClick(&slider, c.key);
        EXPECT_EQ(triggers, 1);
        EXPECT_EQ(memory.value(0, 1), c.value);
        EXPECT_EQ(memory.value(14, -1), 1);
        // The undo also puts the value back to 50, so every key in the table starts from the same
        // value.
        ASSERT_TRUE(memory.api.undo());
        EXPECT_EQ(memory.value(0, 1), 50) << "the number and the control type go back together";
        EXPECT_EQ(memory.value(14, -1), 0);
        EXPECT_FALSE(memory.api.canUndo());
    }
}

// A digit key opens the editor holding only that digit. No trigger fires until Return, and "2"
// then "0" gives 20 as one undo step together with the triggered write.
TEST_F(TextSliderKeys, ADigitOpensTheFieldWithItAndReturnWritesOneStep)
{
    QTest::keyClick(&slider, Qt::Key_2);
    QLineEdit* editor = slider.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("2")) << "the digit replaces the shown number";
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(triggers, 0) << "nothing is used before the number is taken";
    QTest::keyClick(editor, Qt::Key_0);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(slider.editor(), nullptr);
    EXPECT_EQ(memory.value(0, 1), 20);
    EXPECT_EQ(memory.value(14, -1), 1);
    EXPECT_EQ(triggers, 1);
    EXPECT_TRUE(slider.hasFocus()) << "the keys go on to the slider";
    ASSERT_TRUE(memory.api.undo());
    EXPECT_EQ(memory.value(0, 1), 50);
    EXPECT_EQ(memory.value(14, -1), 0);
    EXPECT_FALSE(memory.api.canUndo());
}

// Neither Escape nor Return on the unchanged "50" may write, trigger or leave anything to undo.
TEST_F(TextSliderKeys, EscapeAndAnUnchangedNumberChangeNothing)
{
    QTest::keyClick(&slider, Qt::Key_7);
    ASSERT_NE(slider.editor(), nullptr);
    QTest::keyClick(slider.editor(), Qt::Key_Escape);
    EXPECT_EQ(slider.editor(), nullptr);

    QTest::mouseDClick(&slider, Qt::LeftButton, {}, slider.rect().center());
    ASSERT_NE(slider.editor(), nullptr);
    QTest::keyClick(slider.editor(), Qt::Key_Return); // 50 as shown
    EXPECT_EQ(memory.value(0, 1), 50);
    EXPECT_EQ(memory.value(14, -1), 0);
    EXPECT_EQ(triggers, 0);
    EXPECT_FALSE(memory.api.canUndo());
}

// Focus leaving the editor takes the typed "99" and closes it, as Return would.
TEST_F(TextSliderKeys, LeavingTheFieldTakesTheTypedNumber)
{
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    QTest::keyClick(&slider, Qt::Key_9);
    ASSERT_NE(slider.editor(), nullptr);
    QTest::keyClick(slider.editor(), Qt::Key_9);
    slider.editor()->clearFocus();
    EXPECT_EQ(slider.editor(), nullptr);
    EXPECT_EQ(memory.value(0, 1), 99);
}

// With direct edit off, a digit opens nothing and the value stays at 50.
TEST_F(TextSliderKeys, WithoutDirectEditADigitOpensNothing)
{
    slider.setDirectEdit(false);
    QTest::keyClick(&slider, Qt::Key_2);
    EXPECT_EQ(slider.editor(), nullptr);
    EXPECT_EQ(memory.value(0, 1), 50);
}

} // namespace
