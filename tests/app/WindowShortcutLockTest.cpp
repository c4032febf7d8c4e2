// While a panel holds the window its menu bar is out of reach, and so is
// every command a shortcut would carry out: a paste during a
// synchronisation, a save of a half-received bank, an undo under a
// question. A table of every shortcut against every panel.
#include "WindowStandIns.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The window's shortcuts, as a musician presses them.
const Key kShortcuts[] = {
    {"Ctrl+N", Qt::Key_N, Qt::ControlModifier},
    {"Ctrl+O", Qt::Key_O, Qt::ControlModifier},
    {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
    {"Ctrl+I", Qt::Key_I, Qt::ControlModifier},
    {"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
    {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
    {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
    {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    {"F1", Qt::Key_F1, Qt::NoModifier},
};

// Everything a command could leave behind.
struct Effects {
    int saves, copies, pastes, editBufferInits;
    std::size_t dialogs, messages, urls;
    int ccNumber;
    bool operator==(const Effects&) const = default;
};

Effects effects(WindowRig& rig)
{
    return {rig.view->saves,
            rig.view->copies,
            rig.view->pastes,
            rig.view->editBufferInits,
            rig.dialogTitles.size(),
            rig.messages.size(),
            rig.openedUrls.size(),
            int(rig.api->getParam(ParamAddress(0, 0, 0, 1)).getCurrentValue())};
}

class ShortcutLock : public ::testing::TestWithParam<OverlayPanel> {};

TEST_P(ShortcutLock, NoShortcutRunsWhileAPanelIsOpen)
{
    WindowRig rig;
    EditorMainWindow& w = rig.start(false);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    rig.view->copyable = rig.view->pastable = rig.view->initializable = true;
    {
        // A step to undo.
        UserGesture gesture(rig.api.get());
        rig.api->setParam(ParamAddress(0, 0, 0, 1), 20L);
    }
    w.updatesMenuEnabled();
    ASSERT_TRUE(w.action(QStringLiteral("Undo"))->isEnabled());

    const OverlayPanel kind = GetParam();
    w.overlayHost()->request(kind, [&w](QWidget*) { return new StandInPanel(&w, QStringLiteral("panel")); });
    QWidget* panel = rig.panel(kind);
    ASSERT_NE(panel, nullptr);
    panel->setFocus(Qt::OtherFocusReason);
    const Effects before = effects(rig);
    for (const Key& k : kShortcuts) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
        QTest::keyClick(target, k.key, k.modifiers);
        WindowRig::settle();
        EXPECT_EQ(effects(rig), before) << k.name << " ran under the panel";
    }
    EXPECT_EQ(rig.panel(kind), panel);

    // The marker: with the panel gone the same keys reach the window again.
    panel->close();
    WindowRig::settle();
    ASSERT_EQ(w.overlayHost()->lockCount(), 0);
    QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(rig.view->copies, before.copies + 1);
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rig.api->getParam(ParamAddress(0, 0, 0, 1)).getCurrentValue(), 0);
}

std::string panelName(const ::testing::TestParamInfo<OverlayPanel>& info)
{
    static const char* const names[] = {"AnalyzeVSTi",        "AutoSync",          "Setup",
                                        "About",              "CloseConfirm",      "PortOpenError",
                                        "PortNotFound",       "ResetStoredConfirm", "RestoreHWConfirm",
                                        "FactorysetConfirm",  "ExitAnywayConfirm", "StoreConfirm"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryPanel, ShortcutLock,
                         ::testing::Values(OverlayPanel::AnalyzeVSTi, OverlayPanel::AutoSync, OverlayPanel::Setup,
                                           OverlayPanel::About, OverlayPanel::CloseConfirm,
                                           OverlayPanel::PortOpenError, OverlayPanel::PortNotFound,
                                           OverlayPanel::ResetStoredConfirm, OverlayPanel::RestoreHWConfirm,
                                           OverlayPanel::FactorysetConfirm, OverlayPanel::ExitAnywayConfirm,
                                           OverlayPanel::StoreConfirm),
                         panelName);

} // namespace
