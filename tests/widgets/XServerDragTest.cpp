// A text slider dragged on a real X server by a real pointer: the pointer is
// hidden, held at the centre, and given back where the press was.
#include "editor/widgets/CTextSlider.h"

#include "XPointer.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Upper bound in milliseconds for each xdotool run and for each wait on the window system.
constexpr int kWaitMs = 5000;

// Counts what the slider hears from the window system.
class MouseLog : public QObject {
public:
    int presses = 0;
    int moves = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            ++presses;
            break;
        case QEvent::MouseMove:
            ++moves;
            break;
        case QEvent::MouseButtonRelease:
            ++releases;
            break;
        default:
            break;
        }
        return false;
    }
};

class XServerDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZENO_REQUIRE_X_SERVER_AND_XDOTOOL(m_xdotool);
    }

    bool xdotool(const QStringList& arguments, QString* output = nullptr)
    {
        return zeno::test::runWhileEventsGoOn(m_xdotool, arguments, kWaitMs, output);
    }
    // Where xdotool says the pointer is.
    QPoint pointer()
    {
        QString out;
        if (!xdotool({QStringLiteral("getmouselocation")}, &out))
            return QPoint(-1, -1);
        static const QRegularExpression at(QStringLiteral("x:(-?\\d+) y:(-?\\d+)"));
        const auto m = at.match(out);
        return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
    }

    QString m_xdotool;
};

// The test expects the real X server to accept the warps that the fake pointer device refuses in
// the other test file.
TEST_F(XServerDrag, PointerIsHiddenHeldAtTheCentreAndGivenBack)
{
    QWidget window;
    window.setGeometry(120, 100, 240, 160);
    auto* slider = new CTextSlider(&window);
    slider->setGeometry(60, 50, 120, 60);
    slider->setRange(0, 127);
    slider->setValue(20);
    MouseLog log;
    slider->installEventFilter(&log);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Press at (20, 45) inside the 120×60 slider, whose centre is (59, 29). The two must differ so
    // that "given back to the press" can be told apart from "left at the centre".
    const QPoint press = slider->mapToGlobal(QPoint(20, 45));
    const QPoint centre = slider->mapToGlobal(slider->rect().center());
    ASSERT_NE(press, centre);
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(press.x()), QString::number(press.y())}));
    // Waits until Qt sees the pointer at the press point, so the press lands there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == press; }, kWaitMs));

    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.presses == 1; }, kWaitMs));
    EXPECT_EQ(slider->cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(slider->pointerGrab().isWarping()) << "the X server lets the pointer be moved";
    EXPECT_EQ(QCursor::pos(), centre);

    int value = slider->value();
    // Three relative moves of 6 pixels up. Each wait needs both a higher value and the pointer
    // back at the centre, and pointer() asks the X server itself, not Qt's view of it.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(testing::Message() << "move " << step);
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("0"),
                             QStringLiteral("-6")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return slider->value() > value && QCursor::pos() == centre; }, kWaitMs))
            << "value " << slider->value() << ", pointer at " << QCursor::pos().x() << "," << QCursor::pos().y();
        EXPECT_EQ(pointer(), centre) << "back at the centre after the move";
        EXPECT_EQ(slider->cursor().shape(), Qt::BlankCursor);
        value = slider->value();
    }
    // Range 127 moves one step per pixel, so three moves of 6 take 20 to 38.
    EXPECT_EQ(value, 20 + 3 * 6) << "six pixels up, six more, three times";

    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.releases == 1; }, kWaitMs));
    // The release must put the pointer back at the press point in Qt's view and in the X server's.
    EXPECT_EQ(QCursor::pos(), press);
    EXPECT_EQ(pointer(), press);
    EXPECT_EQ(slider->cursor().shape(), Qt::ArrowCursor);
    // The attribute is cleared, meaning the slider's own cursor was unset instead of being set to
    // an arrow.
    EXPECT_FALSE(slider->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(slider->value(), value);
}

} // namespace
