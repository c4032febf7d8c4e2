// The main window on a real X server, moved and switched by a real pointer:
// a drag that leaves the screen ends clamped on it, and the stays-on-top key
// changes the native window's flags. The X server runs no window manager,
// so nobody acts on the "above" state the toolkit asks for (it is not even
// written as a window property without a manager that supports it): what
// can be seen is the native window's flags, and that the window is mapped
// again where it was.
#include "tests/app/WindowStandIns.h"

#include "XPointer.h"
#include "editor/widgets/COnOffButton.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 5000;

class WindowXServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZENO_REQUIRE_X_SERVER_AND_XDOTOOL(m_xdotool);
    }

    bool run(const QString& tool, const QStringList& arguments, QString* output = nullptr)
    {
        return zeno::test::runWhileEventsGoOn(tool, arguments, kWaitMs, output);
    }
    bool pointerTo(QPoint at)
    {
        return run(m_xdotool, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())})
               && QTest::qWaitFor([&] { return QCursor::pos() == at; }, kWaitMs);
    }

    QString m_xdotool;
};

TEST_F(WindowXServer, ADragOffTheScreenEndsClampedOnIt)
{
    WindowRig rig;
    EditorSettings().setWindowPosition(QPoint(200, 150));
    EditorMainWindow& w = rig.start(false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pos() == QPoint(200, 150); }, kWaitMs));

    // Grab the title strip between the menu and the title keys.
    const QPoint grab = w.mapToGlobal(QPoint(300, 15));
    ASSERT_TRUE(pointerTo(grab));
    ASSERT_TRUE(run(m_xdotool, {QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(pointerTo(QPoint(100, 100)));
    ASSERT_TRUE(pointerTo(QPoint(5, 3)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pos() == QPoint(5 - 300, 3 - 15); }, kWaitMs))
        << "the window follows the pointer, now at " << w.pos().x() << "," << w.pos().y();
    ASSERT_TRUE(run(m_xdotool, {QStringLiteral("mouseup"), QStringLiteral("1")}));

    // Its title left the top of the screen: pulled down to the top, the
    // horizontal place kept (more than 11 pixels are still on the screen).
    const QRect area = w.screen()->availableGeometry();
    const QPoint expected(5 - 300, area.top());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.pos() == expected; }, kWaitMs))
        << "ended at " << w.pos().x() << "," << w.pos().y();
}

TEST_F(WindowXServer, TheStaysOnTopKeyPutsTheWindowAboveAndBack)
{
    WindowRig rig;
    EditorSettings().setWindowPosition(QPoint(200, 150));
    EditorMainWindow& w = rig.start(false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_NE(w.windowHandle(), nullptr);
    EXPECT_FALSE(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    COnOffButton* key = w.staysOnTopButton();
    ASSERT_TRUE(pointerTo(key->mapToGlobal(key->rect().center())));
    ASSERT_TRUE(run(m_xdotool, {QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isStaysOnTop(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.pos() == QPoint(200, 150); }, kWaitMs))
        << "the window stays where it was, not at " << w.pos().x() << "," << w.pos().y();

    ASSERT_TRUE(pointerTo(key->mapToGlobal(key->rect().center())));
    ASSERT_TRUE(run(m_xdotool, {QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isStaysOnTop(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

} // namespace
