// The spin button: its halves, the wheel and the bound range.
#include "editor/widgets/CSpinButton.h"

#include "ControlsTestSupport.h"

#include <QCoreApplication>
#include <QWheelEvent>

using namespace controlstest;

namespace {

class SpinButton : public ::testing::Test {
protected:
    SpinButton()
    {
        spin.resize(20, 40);
        spin.setCombinedImage(makeStrip(1, 3, QSize(20, 40)));
        spin.setNamedAddress(QStringLiteral("knobA1/ccNumber"));
    }
    void bindAt(int value)
    {
        memory.set(0, 1, value);
        memory.bind(&spin);
    }
    void wheel(int angle)
    {
        QWheelEvent event(QPointF(10, 10), QPointF(spin.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&spin, &event);
    }
    // The window system hands a press to the widget under the pointer: here
    // one of the spin button's halves.
    void press(QPoint at)
    {
        QWidget* half = spin.childAt(at);
        ASSERT_NE(half, nullptr);
        QTest::mousePress(half, Qt::LeftButton, {}, half->mapFrom(&spin, at));
    }
    void release(QPoint at)
    {
        QWidget* half = spin.childAt(at);
        ASSERT_NE(half, nullptr);
        QTest::mouseRelease(half, Qt::LeftButton, {}, half->mapFrom(&spin, at));
    }
    void clickHalf(QPoint at)
    {
        press(at);
        release(at);
    }

    Memory memory;
    CSpinButton spin;
};

constexpr QPoint kUpper(10, 5);
constexpr QPoint kLower(10, 35);

TEST_F(SpinButton, HalvesStepWithinTheBoundRange)
{
    struct Case {
        int start;
        QPoint at;
        int after;
        int writes;
    } const cases[] = {
        {10, kUpper, 11, 1}, {10, kLower, 9, 1},
        {127, kUpper, 127, 0}, // at the top of the range: nothing to write
        {0, kLower, 0, 0},
        {126, kUpper, 127, 1},
    };
    ASSERT_TRUE(showAndWait(spin));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " at " << c.at.y());
        bindAt(c.start);
        ASSERT_EQ(spin.value(), c.start);
        ChangeCounter counter(memory.api, ParamAddress(0, 0, 0, 1));
        clickHalf(c.at);
        EXPECT_EQ(spin.value(), c.after);
        EXPECT_EQ(memory.value(0, 1), c.after);
        EXPECT_EQ(counter.changes, c.writes);
    }
    EXPECT_EQ(spin.minimum(), 0);
    EXPECT_EQ(spin.maximum(), 127);
}

TEST_F(SpinButton, WheelStepsOncePerNotch)
{
    struct Case {
        std::vector<int> angles;
        int after;
    } const cases[] = {
        {{120}, 51}, {{-120}, 49}, {{360}, 53}, {{-240}, 48},
        {{60}, 50},         // half a notch is not a step yet...
        {{60, 60}, 51},     // ...two halves are
        {{120 * 100}, 127}, // clamped to the range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first angle " << c.angles.front() << " of " << c.angles.size());
        CSpinButton fresh;
        fresh.setNamedAddress(QStringLiteral("knobA1/ccNumber"));
        memory.set(0, 1, 50);
        memory.bind(&fresh);
        for (int angle : c.angles) {
            QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&fresh, &event);
        }
        EXPECT_EQ(fresh.value(), c.after);
        EXPECT_EQ(memory.value(0, 1), c.after);
    }
}

TEST_F(SpinButton, HeldHalfShowsItsRow)
{
    bindAt(64);
    ASSERT_TRUE(showAndWait(spin));
    EXPECT_EQ(probe(spin, QPoint(10, 20)), cellColour(0, 0));
    struct Case {
        QPoint at;
        int row;
    } const cases[] = {{kUpper, 1}, {kLower, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "held at " << c.at.y());
        press(c.at);
        QCoreApplication::processEvents();
        // The whole picture changes row, not only the held half.
        EXPECT_EQ(probe(spin, QPoint(10, 20)), cellColour(0, c.row));
        EXPECT_EQ(probe(spin, QPoint(2, 38)), cellColour(0, c.row));
        release(c.at);
        QCoreApplication::processEvents();
        EXPECT_EQ(probe(spin, QPoint(10, 20)), cellColour(0, 0));
    }
}

TEST_F(SpinButton, ShowsWhatTheMemoryHoldsWithoutWritingBack)
{
    bindAt(5);
    ChangeCounter counter(memory.api, ParamAddress(0, 0, 0, 1));
    memory.set(0, 1, 90);
    EXPECT_EQ(spin.value(), 90);
    EXPECT_EQ(counter.changes, 1) << "only the memory's own change";
    // Moved to a template whose value lies elsewhere: shown, not written.
    memory.set(0, 1, 7, 3);
    assignTemplate(&spin, 3);
    EXPECT_EQ(spin.value(), 7);
    EXPECT_EQ(memory.value(0, 1), 90);
}

} // namespace

namespace {

// Keys step the spin button as a slider does, each one undo step together
// with what its actionTriggered sets off.
TEST_F(SpinButton, KeysStepAndJoinWhatTheyTriggerInOneUndoStep)
{
    bindAt(10);
    memory.set(14, -1, 0);
    int triggers = 0;
    QObject::connect(&spin, &QAbstractSlider::actionTriggered, &spin, [&] {
        ++triggers;
        UserGesture gesture(&memory.api); // as a button the user clicks
        memory.set(14, -1, 1);
    });
    memory.api.clearUndoHistory();
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(memory.value(0, 1), 11);
    EXPECT_EQ(memory.value(14, -1), 1);
    EXPECT_EQ(triggers, 1);
    ASSERT_TRUE(memory.api.undo());
    EXPECT_EQ(memory.value(0, 1), 10);
    EXPECT_EQ(memory.value(14, -1), 0);
    EXPECT_FALSE(memory.api.canUndo());
}

} // namespace
