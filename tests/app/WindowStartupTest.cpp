// The window's start: which keyboard it takes, the route, the first
// synchronisation, the preset bank, a command-line file that is not there.
#include "WindowStandIns.h"

#include "editor/app/EditorConstants.h"

#include <gtest/gtest.h>

namespace {

// An expectedIndex of 0 means no port was taken. Index 1 is keyboard A, 2 is B, and so on.
struct PortCase {
    const char* what;
    int keyboards;          // plugged before the start: "Velmor Zeno Series A", "... B"
    const char* storedName; // null: nothing stored
    int expectedIndex;
    bool routeOpen;
    int portNotFound;
    bool synchronises;
};

class WindowPortChoice : public ::testing::TestWithParam<PortCase> {};

TEST_P(WindowPortChoice, TakesTheKeyboardThePortRulesGive)
{
    const PortCase& c = GetParam();
    WindowRig rig;
    for (int k = 0; k < c.keyboards; ++k)
        rig.plugKeyboard(QStringLiteral("Velmor Zeno Series %1").arg(QChar(u'A' + k)));
    // A null name removes the key, undoing the rig's "Not Assigned", so the window finds nothing
    // stored.
    if (c.storedName)
        EditorSettings().setPortName(QString::fromUtf8(c.storedName));
    else
        EditorSettings().store().remove(QStringLiteral("PortName"));

    EditorMainWindow& w = rig.start(true);
    WindowRig::settle();

    EXPECT_EQ(w.portIndex(), c.expectedIndex);
    // For example, index 2 must name "Velmor Zeno Series B".
    if (c.expectedIndex > 0) {
        EXPECT_EQ(w.portNames().value(c.expectedIndex),
                  QStringLiteral("Velmor Zeno Series %1").arg(QChar(u'A' + c.expectedIndex - 1)));
    }
    EXPECT_EQ(w.isRouteOpen(), c.routeOpen);
    EXPECT_EQ(rig.api->hasInputPair(), c.routeOpen);
    EXPECT_EQ(rig.portNotFound, c.portNotFound);
    EXPECT_TRUE(rig.portOpenErrors.empty());
    // With a route, exactly one synchronisation starts, with send false and editOnly true.
    if (c.synchronises)
        EXPECT_EQ(rig.syncArguments, (std::vector<std::pair<bool, bool>>{{false, true}}));
    else
        EXPECT_TRUE(rig.syncArguments.empty());
}

// A stored name that is found is taken (B, index 2). A stored name that is gone falls back to the
// first keyboard. With no keyboard, nothing is taken and the port-not-found panel is asked for
// once. "Not Assigned" takes nothing and asks for no panel.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPortChoice,
    ::testing::Values(PortCase{"stored name found", 2, "Velmor Zeno Series B", 2, true, 0, true},
                      PortCase{"stored name gone, keyboards there", 2, "Velmor Zeno Series Q", 1, true, 0, true},
                      PortCase{"nothing stored, one keyboard", 1, nullptr, 1, true, 0, true},
                      PortCase{"no keyboard", 0, "Velmor Zeno Series A", 0, false, 1, false},
                      PortCase{"not assigned on purpose", 1, "Not Assigned", 0, false, 0, false}),
    [](const auto& info) {
        // Replaces every character that is not a letter or digit with an underscore, so "stored
        // name found" becomes "stored_name_found", a name the test framework accepts.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(WindowStart, ARouteThatFailsToOpenShowsThePortOpenErrorWithTheName)
{
    WindowRig rig;
    EditorSettings().setPortName(QStringLiteral("Velmor Zeno Series A"));
    rig.plugKeyboard(QStringLiteral("Velmor Zeno Series A"));
    // Opening the input now returns null. The window reports the port's name once, starts no
    // synchronisation and opens the port-open-error panel.
    rig.routes->failOpen = true;
    EditorMainWindow& w = rig.start(true);
    WindowRig::settle();
    EXPECT_FALSE(w.isRouteOpen());
    EXPECT_EQ(rig.portOpenErrors, std::vector<QString>{QStringLiteral("Velmor Zeno Series A")});
    EXPECT_TRUE(rig.syncArguments.empty()) << "no synchronisation without a route";
    ASSERT_NE(rig.panel(OverlayPanel::PortOpenError), nullptr);
}

TEST(WindowStart, AFileOnTheCommandLineMeansNoFirstSynchronisation)
{
    WindowRig rig;
    EditorSettings().setPortName(QStringLiteral("Velmor Zeno Series A"));
    rig.plugKeyboard(QStringLiteral("Velmor Zeno Series A"));
    // A two-bank file is saved before the start. Opening it leaves the route open, shows no
    // message, starts no synchronisation and puts the path into fileName.
    const QString file = rig.bankFile(QStringLiteral("given.X5R"));
    EditorMainWindow& w = rig.start(false);
    w.applicationFileOpen(file);
    WindowRig::settle();
    EXPECT_TRUE(w.isRouteOpen());
    EXPECT_TRUE(rig.syncArguments.empty());
    EXPECT_TRUE(rig.messages.empty());
    EXPECT_EQ(rig.notifier("fileName")->getMemAPIString(), file);
}

TEST(WindowStart, AMissingCommandLineFileIsReportedAndTheStartSynchronisesAsWithoutOne)
{
    WindowRig rig;
    EditorSettings().setPortName(QStringLiteral("Velmor Zeno Series A"));
    rig.plugKeyboard(QStringLiteral("Velmor Zeno Series A"));
    EditorMainWindow& w = rig.start(false);
    // One critical message is shown, and the start then runs the same single synchronisation as
    // without a file.
    w.applicationFileOpen(rig.files.filePath(QStringLiteral("not-there.X5R")));
    WindowRig::settle();
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0].text, QStringLiteral("File was not found."));
    EXPECT_EQ(rig.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(rig.syncArguments, (std::vector<std::pair<bool, bool>>{{false, true}}));
}

TEST(WindowStart, ThePresetBankGoesIntoBankEight)
{
    WindowRig rig;
    // The start leaves nine banks, with 0, 1 and 8 available. The edit buffer is initialised once,
    // and no message is shown.
    EditorMainWindow& w = rig.start(true);
    EXPECT_TRUE(w.presetBankLoaded());
    EXPECT_EQ(rig.api->getQuantityOfBank(), 9);
    EXPECT_EQ(rig.api->getBankAvailableFlag(8), 1);
    EXPECT_EQ(rig.api->getBankAvailableFlag(0), 1);
    EXPECT_EQ(rig.api->getBankAvailableFlag(1), 1);
    EXPECT_EQ(rig.view->editBufferInits, 1);
    EXPECT_TRUE(rig.messages.empty());
}

TEST(WindowStart, APresetBankThatCannotBeLoadedIsReportedAndBankEightIsMissing)
{
    WindowRig rig;
    // Set before start(), because the seams copy this path when the window is built.
    rig.presetBankPath = rig.files.filePath(QStringLiteral("broken.X5R"));
    {
        QFile broken(rig.presetBankPath);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("<not a bank");
    }
    EditorMainWindow& w = rig.start(true);
    EXPECT_FALSE(w.presetBankLoaded());
    EXPECT_EQ(rig.api->getBankAvailableFlag(8), 0);
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_TRUE(rig.messages[0].text.startsWith(QStringLiteral("Bank Preset : ")));
    EXPECT_GT(rig.messages[0].text.size(), QStringLiteral("Bank Preset : ").size());
    // With bank 8 missing, the reset-factory command is off, matching the preset_bank_missing case
    // in the menu rules.
    EXPECT_FALSE(w.action(QString::fromUtf8(MenuEditResetFactory))->isEnabled());
}

TEST(WindowStart, WithoutPartsTheWindowStillStartsAndShowsNothingOfThem)
{
    WindowRig rig;
    // Empty parts give no template view and no panels. The window still settles, and activePort
    // leaves it settled.
    EditorMainWindow w(rig.api.get(), true, EditorParts{}, rig.seams());
    w.show();
    WindowRig::settle();
    EXPECT_EQ(w.templateView(), nullptr);
    EXPECT_EQ(w.lockCount(), 0);
    EXPECT_TRUE(w.hasSettled());
    w.activePort();
    WindowRig::settle();
    EXPECT_TRUE(w.hasSettled()) << "nothing waits for a synchronisation no panel runs";
}

} // namespace
