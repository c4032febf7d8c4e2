// The whole editor window, assembled from its real view and panels, on line
// with the simulator's keyboard over the virtual MIDI service: the start-up
// synchronisation, an edit reaching the keyboard, storing, saving, the save
// question, and a keyboard switched on while the editor waits off line.
#include "tests/app/OnLineWindow.h"

#include "editor/app/panels/AutoSync.h"
#include "editor/app/panels/Confirmations.h"
#include "editor/app/views/EditorTemplate.h"
#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CSpinButton.h"
#include "tests/protocol/KeyboardEmulator.h"
#include "tests/protocol/KeyboardMarker.h"
#include "tests/protocol/ProtocolTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using prototest::hex;

class EditorEndToEnd : public ::testing::Test, public OnLineWindow {
protected:
    EditorTemplate* view() { return dynamic_cast<EditorTemplate*>(rig.window->templateView()); }
    void pressStart() { ASSERT_TRUE(clickStart()) << "the start-up panel with its Start key, the keyboard chosen"; }
    // What the keyboard heard up to a marker (see KeyboardMarker).
    std::vector<std::string> receivedUpToMarker() { return marker.receivedUpToMarker(*rig.api, *keyboard); }
    void pressYes(OverlayPanel kind)
    {
        auto* panel = qobject_cast<YesNoPanel*>(rig.panel(kind));
        ASSERT_NE(panel, nullptr);
        QTest::mouseClick(panel->yesButton(), Qt::LeftButton);
        WindowRig::settle();
    }

    prototest::KeyboardMarker marker;
};

TEST_F(EditorEndToEnd, StartUpTakesTheKeyboardsTemplatesAndShowsItsTemplate)
{
    start(true);
    pressStart();
    ASSERT_TRUE(waitOnline());
    // The keyboard shows template 12; its edit buffers are named "Edit NN".
    EXPECT_EQ(view()->getCurrentTemplateNumber(), 12);
    EXPECT_EQ(find<CLineEdit>("editTemplateName")->text(), QStringLiteral("Edit 12"));
    EXPECT_EQ(rig.api->getParamQString(ParamAddress(0, 30, 13, -1)), QStringLiteral("Edit 30"));
    EXPECT_EQ(rig.api->getParam(ParamAddress(0, 12, 0, 1)).getCurrentValue(),
              KeyboardEmulator::ccOf(KeyboardEmulator::kEditBuffer, 12, 0));
}

TEST_F(EditorEndToEnd, AStepOfTheCcSpinReachesTheKeyboardByteExact)
{
    start(true);
    pressStart();
    ASSERT_TRUE(waitOnline());
    receivedUpToMarker();
    const auto before = keyboard->received().size();

    // Knob A1 is selected; its CC number on template 12 is 13.
    auto* spin = find<CSpinButton>("spinCCNumber");
    ASSERT_NE(spin, nullptr);
    QTest::mouseClick(spin->upButton(), Qt::LeftButton);
    const auto sent = receivedUpToMarker();
    ASSERT_GE(sent.size(), before);
    const std::vector<std::string> edits(sent.begin() + before, sent.end());
    // The CC number, then the template's control type: touching a CC
    // number makes the template a CC template.
    EXPECT_EQ(edits, (std::vector<std::string>{"F0 43 10 7F 17 01 10 18 0E F7", "F0 43 10 7F 17 01 00 19 01 F7"}));
}

// A command chosen while a name field is open ends the field's edit first:
// typed text is written before the command, and the field's old text never
// comes back over what the command did.
TEST_F(EditorEndToEnd, AMenuCommandEndsAnOpenFieldFirst)
{
    start(true);
    pressStart();
    ASSERT_TRUE(waitOnline());
    rig.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
    auto* name = find<CLineEdit>("editTemplateName");
    const ParamAddress nameAddress(0, 12, 13, -1);

    struct Case {
        const char* typed; // empty: the field is only visited
        const char* afterUndo;
    } const cases[] = {{"Bass", "Bass"}, {"", "Edit 12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        rig.api->setParam(nameAddress, QStringLiteral("Edit 12"));
        QTest::mouseClick(name, Qt::LeftButton);
        name->selectAll();
        QTest::keyClicks(name, QString::fromLatin1(c.typed));
        rig.window->action(QStringLiteral("Initialize Template"))->trigger();
        const QString initialised = rig.api->getParamQString(nameAddress);
        EXPECT_NE(initialised, QStringLiteral("Edit 12"));
        EXPECT_NE(initialised, QStringLiteral("Bass"));
        EXPECT_EQ(name->text(), initialised);
        EXPECT_FALSE(name->isEditing());
        // Leaving the window's focus elsewhere writes nothing back.
        find<QAbstractButton>("btnStore")->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(rig.api->getParamQString(nameAddress), initialised);
        receivedUpToMarker();
        EXPECT_EQ(keyboard->editBuffer(12).templateName(), initialised.toStdString());
        // The typed name was a step of its own, before the command's.
        QTest::keyClick(rig.window.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(rig.api->getParamQString(nameAddress), QString::fromLatin1(c.afterUndo));
    }
}

TEST_F(EditorEndToEnd, StoreAnsweredYesStoresTheEditedTemplatesInTheKeyboard)
{
    start(true);
    pressStart();
    ASSERT_TRUE(waitOnline());
    const int flashesBefore = keyboard->keyboard().flashCount();
    rig.api->setParam(ParamAddress(0, 12, 13, -1), QStringLiteral("Stage Piano"));

    QTest::mouseClick(find<QAbstractButton>("btnStore"), Qt::LeftButton);
    WindowRig::settle();
    ASSERT_NE(rig.panel(OverlayPanel::StoreConfirm), nullptr);
    pressYes(OverlayPanel::StoreConfirm);
    // The keyboard copies what it is editing into its stored templates.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->keyboard().stored(12).templateName() == "Stage Piano"; },
                                20000));
    EXPECT_EQ(keyboard->keyboard().flashCount(), flashesBefore) << "a store is no write to flash";
}

TEST_F(EditorEndToEnd, SavedBankReadsBackAsTheEditorHeldIt)
{
    start(true);
    pressStart();
    ASSERT_TRUE(waitOnline());
    rig.api->setParam(ParamAddress(0, 12, 13, -1), QStringLiteral("Saved Lead"));
    const QString path = rig.files.filePath(QStringLiteral("saved.X5R"));
    view()->setSaveFileDialog([&](QWidget*, const QString&, const QString&, const QString&) { return path; });
    ASSERT_TRUE(rig.window->fileSaveBank());

    RemoteMemAPI reread;
    while (reread.getQuantityOfBank() < 2)
        reread.createBank();
    QString error;
    ASSERT_TRUE(EditorFile::load(&reread, 1, path, true, &error)) << error.toStdString();
    // The file holds the keyboard's stored templates (bank 1) and the edit
    // buffers being worked on (bank 0).
    EXPECT_EQ(reread.getParamQString(ParamAddress(0, 12, 13, -1)), QStringLiteral("Saved Lead"));
    for (int bank : {0, 1})
        for (int t : {0, 12, 49}) {
            SCOPED_TRACE(testing::Message() << "bank " << bank << " template " << t);
            EXPECT_EQ(reread.getParamQString(ParamAddress(bank, t, 13, -1)),
                      rig.api->getParamQString(ParamAddress(bank, t, 13, -1)));
            for (int k = 0; k < 12; ++k)
                EXPECT_EQ(reread.getParam(ParamAddress(bank, t, k, 1)).getCurrentValue(),
                          rig.api->getParam(ParamAddress(bank, t, k, 1)).getCurrentValue());
        }
}

TEST_F(EditorEndToEnd, NewWithUnsavedChangesAsksAndCancelKeepsEverything)
{
    start(true);
    pressStart();
    ASSERT_TRUE(waitOnline());
    rig.api->setParam(ParamAddress(0, 12, 13, -1), QStringLiteral("Unsaved"));
    ASSERT_EQ(rig.notifier("fileEditFlag")->getMemAPICurrentValue(), 1);

    rig.window->fileNew();
    WindowRig::settle();
    auto* question = qobject_cast<YesNoPanel*>(rig.panel(OverlayPanel::CloseConfirm));
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    WindowRig::settle();
    EXPECT_EQ(rig.panel(OverlayPanel::CloseConfirm), nullptr);
    EXPECT_EQ(rig.api->getParamQString(ParamAddress(0, 12, 13, -1)), QStringLiteral("Unsaved"));
    EXPECT_EQ(find<CLineEdit>("editTemplateName")->text(), QStringLiteral("Unsaved"));
}

TEST_F(EditorEndToEnd, AKeyboardSwitchedOnWhileOffLineIsSynchronisedByItself)
{
    // A file was given: no synchronisation at start; the editor waits for
    // the keyboard to show up on its watch port.
    start(false);
    ASSERT_TRUE(rig.window->isRouteOpen());
    ASSERT_EQ(rig.panel(OverlayPanel::AutoSync), nullptr);
    EXPECT_EQ(online->getMemAPICurrentValue(), 0);

    keyboard->activeSensing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.panel(OverlayPanel::AutoSync) != nullptr; }, 5000));
    ASSERT_TRUE(waitOnline());
    EXPECT_EQ(view()->getCurrentTemplateNumber(), 12);
}

} // namespace
