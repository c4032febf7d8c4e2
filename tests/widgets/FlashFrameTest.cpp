// The flashing frame on a clock the test moves, the notifier, and the plain
// painted frame and text.
#include "editor/widgets/CFrame.h"
#include "editor/widgets/CSimpleNotifier.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/FlashFrame.h"
#include "shared/clock/Clock.h"

#include "ControlsTestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>

using namespace controlstest;

namespace {

// kGreen is the outline colour the probes expect; kGround is the host's background, seen wherever
// no outline is drawn.
const QColor kGreen(0, 255, 0);
const QColor kGround(10, 20, 30);

class Flash : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each frame started here times itself on this manual clock, so nothing expires until
        // advanceMs; TearDown sets it back to nullptr before the clock goes away.
        FlashFrame::setClock(&clock);
        host.resize(80, 60);
        // Auto-fill with this palette makes every pixel not covered by the outline read as
        // kGround.
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, kGround);
        host.setPalette(palette);
        ASSERT_TRUE(showAndWait(host));
    }
    void TearDown() override
    {
        FlashFrame::setClock(nullptr);
        // Deletions left by the test's last frame run while the host still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Runs the deletions the frame asked for.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    zeno::ManualClock clock;
    QWidget host;
};

TEST_F(Flash, OutlineCoversTheRectangleForHalfASecond)
{
    struct Case {
        QRect rect;
        QRect covered;
    } const cases[] = {
        {QRect(), QRect(0, 0, 80, 60)}, // empty: the whole widget
        {QRect(10, 5, 30, 20), QRect(10, 5, 30, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rect " << c.rect.width() << "x" << c.rect.height());
        // The frame asks for its deletion rather than deleting at once, so settle() has to run
        // before this QPointer can go null.
        QPointer<FlashFrame> frame = FlashFrame::start(&host, c.rect);
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(frame->geometry(), c.covered);
        EXPECT_TRUE(frame->isVisible());
        const QImage image = shown(host);
        EXPECT_EQ(image.pixelColor(c.covered.topLeft()), kGreen);
        EXPECT_EQ(image.pixelColor(c.covered.bottomRight()), kGreen);
        EXPECT_EQ(image.pixelColor(c.covered.center()), kGround) << "only an outline";
        // One millisecond short of kShowMs the frame stays; the next millisecond ends it.
        clock.advanceMs(FlashFrame::kShowMs - 1);
        settle();
        ASSERT_FALSE(frame.isNull());
        EXPECT_TRUE(frame->isVisible());
        clock.advanceMs(1);
        settle();
        EXPECT_TRUE(frame.isNull()) << "gone after 500 ms";
        EXPECT_EQ(shown(host).pixelColor(c.covered.topLeft()), kGround);
        // No timer is left on the clock, so the next case starts clean.
        EXPECT_EQ(clock.pending(), 0);
    }
}

TEST_F(Flash, HeldButtonKeepsTheFrameWithoutItsOutline)
{
    QPointer<FlashFrame> frame = FlashFrame::start(&host, QRect(10, 10, 20, 20));
    // Focus and an active window let the press below land on the frame.
    frame->setFocusPolicy(Qt::StrongFocus);
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    frame->setFocus();
    QTest::mousePress(frame.data(), Qt::LeftButton, {}, QPoint(5, 5));
    // The frame's survival below depends on the button still counting as held here.
    ASSERT_NE(QGuiApplication::mouseButtons(), Qt::NoButton);

    // At kShowMs with the button held, the outline is cleared but the frame is kept and checked
    // again every kRecheckMs.
    clock.advanceMs(FlashFrame::kShowMs);
    settle();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(shown(host).pixelColor(10, 10), kGround) << "the outline is cleared while held";
    for (int i = 0; i < 3; ++i) {
        clock.advanceMs(FlashFrame::kRecheckMs);
        settle();
        ASSERT_FALSE(frame.isNull()) << "still held after " << i + 1 << " checks";
    }
    QTest::mouseRelease(frame.data(), Qt::LeftButton, {}, QPoint(5, 5));
    // After the release the frame lasts until the next recheck, one more millisecond.
    clock.advanceMs(FlashFrame::kRecheckMs - 1);
    settle();
    EXPECT_FALSE(frame.isNull()) << "checked only every 100 ms";
    clock.advanceMs(1);
    settle();
    EXPECT_TRUE(frame.isNull());
}

TEST(FlashStart, NoWidgetNoFrame)
{
    EXPECT_EQ(FlashFrame::start(nullptr, QRect(0, 0, 5, 5)), nullptr);
}

TEST(SimpleNotifier, BuiltByNameByNumberOrUnbound)
{
    Memory memory;
    QObject view;
    // Bound by name, by the pair (0, 1), not at all, and to another knob; only the first two
    // should hear the write below.
    auto* byName = new CSimpleNotifier(QStringLiteral("knobA1/ccNumber"), &view);
    auto* byNumber = new CSimpleNotifier(0, 1, &view);
    auto* unbound = new CSimpleNotifier(&view);
    auto* elsewhere = new CSimpleNotifier(QStringLiteral("knobB1/ccNumber"), &view);
    memory.bind(&view);
    QSignalSpy nameSpy(byName, &CSimpleNotifier::update);
    QSignalSpy numberSpy(byNumber, &CSimpleNotifier::update);
    QSignalSpy unboundSpy(unbound, &CSimpleNotifier::update);
    QSignalSpy elsewhereSpy(elsewhere, &CSimpleNotifier::update);
    // Both the name and the pair (0, 1) hear this write, so here they name the same value; the
    // second, unchanged write is not announced.
    memory.set(0, 1, 33);
    memory.set(0, 1, 33); // unchanged: no news
    EXPECT_EQ(nameSpy.count(), 1);
    EXPECT_EQ(numberSpy.count(), 1);
    EXPECT_EQ(unboundSpy.count(), 0);
    EXPECT_EQ(elsewhereSpy.count(), 0);
    EXPECT_FALSE(unbound->isBound());

    // Given an address later, the unbound one binds like the others.
    unbound->setNamedAddress(QStringLiteral("templateName"));
    // Binding again after the address is set makes the former unbound notifier hear the template
    // name.
    memory.bind(unbound);
    unboundSpy.clear();
    memory.api.setParam(ParamAddress(0, 0, 13, -1), QStringLiteral("Keys"));
    EXPECT_EQ(unboundSpy.count(), 1);
}

TEST(PaintedText, RedrawsOnlyWhenTheTextChanges)
{
    CText text(QStringLiteral("One"));
    text.resize(60, 20);
    ASSERT_TRUE(showAndWait(text));
    // Finishes the first paint, so the count read next is the base for the repaints below.
    QCoreApplication::processEvents();
    const int before = text.doubleBuffer().rebuildCount();
    text.setText(QStringLiteral("One"));
    text.repaint();
    EXPECT_EQ(text.doubleBuffer().rebuildCount(), before) << "same text: the picture is only copied";
    text.setText(QStringLiteral("Two"));
    text.repaint();
    EXPECT_EQ(text.doubleBuffer().rebuildCount(), before + 1);
    // A new alignment rebuilds the picture just as a new text does.
    text.setAlignment(Qt::AlignRight);
    text.repaint();
    EXPECT_EQ(text.doubleBuffer().rebuildCount(), before + 2);
    EXPECT_EQ(text.focusPolicy(), Qt::StrongFocus);
}

// Records the presses that reach it.
class PressRecorder : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(PaintedFrame, ShowsItsBackgroundAndPassesTheMouseOn)
{
    PressRecorder view;
    view.resize(50, 50);
    // The frame is a child of the recorder, so a press the frame passes on reaches the recorder.
    auto* frame = new CFrame(&view);
    frame->setGeometry(0, 0, 40, 30);
    // Two 20×30 cells fill the 40×30 frame: (5, 5) falls in cell 0 and (35, 25) in cell 1.
    frame->setBackgroundPixmap(makeStrip(2, 1, QSize(20, 30)));
    ASSERT_TRUE(showAndWait(view));
    EXPECT_EQ(probe(*frame, QPoint(5, 5)), cellColour(0, 0));
    EXPECT_EQ(probe(*frame, QPoint(35, 25)), cellColour(1, 0));
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(view.presses, 1);
}

} // namespace
