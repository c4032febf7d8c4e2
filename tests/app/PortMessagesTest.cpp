// The panels about the keyboard's MIDI port: their exact texts and the keys
// that close them. Emulated presses run on a clock the test advances.
#include "editor/app/panels/PortMessages.h"

#include "editor/memory/RemoteMemAPI.h"
#include "editor/widgets/CText.h"
#include "shared/clock/Clock.h"

#include "SyncStandInWindow.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using synctest::SyncStandInWindow;

namespace {

class PortMessages : public ::testing::Test {
protected:
    PortMessages() : window(&api) {}
    void SetUp() override { ASSERT_TRUE(window.showActive()); }

    template <typename Panel>
    QPointer<Panel> open(OverlayPanel kind, std::function<Panel*()> make)
    {
        EXPECT_EQ(window.overlayHost()->request(kind, [&](QWidget*) { return make(); }), OverlayHost::Outcome::Shown);
        QPointer<Panel> panel = qobject_cast<Panel*>(window.overlayHost()->panel(kind));
        if (panel)
            panel->setClock(clock);
        return panel;
    }
    template <typename Panel>
    static bool gone(QPointer<Panel>& panel)
    {
        return QTest::qWaitFor([&] { return panel.isNull(); }, 5000);
    }
    static QString message(QWidget* panel) { return panel->findChild<CText*>(QStringLiteral("txtMessage"))->text(); }

    zeno::ManualClock clock;
    RemoteMemAPI api;
    SyncStandInWindow window;
};

TEST_F(PortMessages, PortNotFoundSaysSoAndEachKeyPressesOK)
{
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        QPointer<PortNotFound> panel =
            open<PortNotFound>(OverlayPanel::PortNotFound, [&] { return new PortNotFound(&window); });
        ASSERT_TRUE(panel);
        EXPECT_EQ(message(panel), QStringLiteral(" MIDI port is not found."));
        EXPECT_EQ(panel->pos(), EditorViewPos);
        auto* ok = panel->findChild<QAbstractButton*>(QStringLiteral("btnOK"));
        ASSERT_NE(ok, nullptr);
        QTest::keyClick(panel, key);
        EXPECT_TRUE(ok->isDown()) << "OK shows pressed first";
        clock.advanceMs(100);
        ASSERT_TRUE(gone(panel));
        EXPECT_EQ(window.lockCount(), 0);
    }
}

TEST_F(PortMessages, PortOpenErrorNamesThePortAndEscapeClosesIt)
{
    const QString name = QStringLiteral("Velmor Zeno Series");
    QPointer<PortOpenError> panel =
        open<PortOpenError>(OverlayPanel::PortOpenError, [&] { return new PortOpenError(&window, name); });
    ASSERT_TRUE(panel);
    EXPECT_EQ(message(panel), name);
    // Return is not one of its keys: after it (and the time a press would
    // take) the panel is still there.
    QTest::keyClick(panel, Qt::Key_Return);
    clock.advanceMs(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(panel);
    QTest::keyClick(panel, Qt::Key_Escape);
    ASSERT_TRUE(gone(panel));

    // OK closes it too; a name too long for the picture is shortened, and
    // kept whole where the user can read it.
    const QString longName = QStringLiteral("Velmor Zeno Series with a very long port name that goes on and on");
    panel = open<PortOpenError>(OverlayPanel::PortOpenError, [&] { return new PortOpenError(&window, longName); });
    ASSERT_TRUE(panel);
    EXPECT_TRUE(message(panel).endsWith(QChar(0xFB02))) << message(panel).toStdString();
    EXPECT_EQ(panel->portName(), longName);
    panel->findChild<QAbstractButton*>(QStringLiteral("btnOK"))->click();
    ASSERT_TRUE(gone(panel));
}

} // namespace
