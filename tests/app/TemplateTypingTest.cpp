// Typing a CC number and stepping it with keys in the template view: what
// the manual promises, and that any such use makes the template a CC one.
#include "TemplateStandInWindow.h"

#include "editor/widgets/CRadioButton.h"
#include "editor/widgets/CSpinButton.h"
#include "editor/widgets/CTextSlider.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using templatetest::StandInWindow;

namespace {

// Knob A1 is set to CC 5 with control type 0. Events are processed so the view catches up. The
// undo history is then cleared, so only the test's own actions can be undone.
class TemplateTyping : public ::testing::Test {
protected:
    TemplateTyping()
    {
        view = window.makeView();
        view->show();
        // Knob A1 of the shown template (0) at CC 5, the template remote.
        api().setParam(ParamAddress(0, 0, 0, 1), 5L);
        api().setParam(ParamAddress(0, 0, 14, -1), 0L);
        QCoreApplication::processEvents();
        api().clearUndoHistory();
    }
    RemoteMemAPI& api() { return *window.api; }
    int cc() { return api().getParam(ParamAddress(0, 0, 0, 1)).getCurrentValue(); }
    int controlType() { return api().getParam(ParamAddress(0, 0, 14, -1)).getCurrentValue(); }

    StandInWindow window;
    EditorTemplate* view = nullptr;
};

// A double click opens an editor over the slider. The typed number with Return writes the CC, sets
// control type 1 and checks btnCC.
TEST_F(TemplateTyping, DoubleClickTypeAndReturnSetsTheNumberAndChoosesCC)
{
    CTextSlider* slider = view->form().txtCCNumber;
    ASSERT_FALSE(view->form().btnCC->isChecked());
    QTest::mouseDClick(slider, Qt::LeftButton, {}, slider->rect().center());
    ASSERT_NE(slider->editor(), nullptr) << "the number can be typed";
    QTest::keyClicks(slider->editor(), QStringLiteral("20"));
    QTest::keyClick(slider->editor(), Qt::Key_Return);
    EXPECT_EQ(cc(), 20);
    EXPECT_EQ(controlType(), 1);
    EXPECT_TRUE(view->form().btnCC->isChecked());
    EXPECT_EQ(slider->displayText(), QStringLiteral("20"));
}

// Escape closes the editor without writing, so the CC stays 5.
TEST_F(TemplateTyping, EscapeLeavesTheNumber)
{
    CTextSlider* slider = view->form().txtCCNumber;
    QTest::mouseDClick(slider, Qt::LeftButton, {}, slider->rect().center());
    ASSERT_NE(slider->editor(), nullptr);
    QTest::keyClicks(slider->editor(), QStringLiteral("99"));
    QTest::keyClick(slider->editor(), Qt::Key_Escape);
    EXPECT_EQ(slider->editor(), nullptr);
    EXPECT_EQ(cc(), 5);
}

// The first digit typed on the focused slider opens the editor already holding it. "6" then "4"
// gives 64, and one undo takes back both the number and the control type.
TEST_F(TemplateTyping, TypingWhileFocusedIsOneStepWithTheChoiceOfCC)
{
    CTextSlider* slider = view->form().txtCCNumber;
    view->activateWindow();
    slider->setFocus(Qt::TabFocusReason);
    QTest::keyClick(slider, Qt::Key_6);
    ASSERT_NE(slider->editor(), nullptr);
    QTest::keyClick(slider->editor(), Qt::Key_4);
    QTest::keyClick(slider->editor(), Qt::Key_Enter);
    EXPECT_EQ(cc(), 64);
    EXPECT_EQ(controlType(), 1);
    ASSERT_TRUE(api().undo());
    EXPECT_EQ(cc(), 5);
    EXPECT_EQ(controlType(), 0) << "undone with the number";
    EXPECT_FALSE(api().canUndo());
}

TEST_F(TemplateTyping, KeysOnTheCCControlsOfARemoteTemplateChooseCC)
{
    // From CC 5: Up gives 6 and Down gives 4. Spin PageUp steps to 15, the slider's PageDown stops
    // at 0, End gives 127 and Home gives 0. Each case is undone, so every case starts again at 5
    // with type 0.
    const struct {
        const char* control;
        Qt::Key key;
        int cc;
    } cases[] = {
        {"txtCCNumber", Qt::Key_Up, 6},      {"txtCCNumber", Qt::Key_PageDown, 0},
        {"txtCCNumber", Qt::Key_End, 127},   {"spinCCNumber", Qt::Key_Down, 4},
        {"spinCCNumber", Qt::Key_PageUp, 15}, {"spinCCNumber", Qt::Key_Home, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + QKeySequence(c.key).toString().toStdString());
        // Both controls are found by object name as QAbstractSlider.
        QAbstractSlider* control = view->findChild<QAbstractSlider*>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, c.key);
        EXPECT_EQ(cc(), c.cc);
        EXPECT_EQ(controlType(), 1);
        ASSERT_TRUE(api().undo());
        EXPECT_EQ(cc(), 5);
        EXPECT_EQ(controlType(), 0);
        EXPECT_FALSE(api().canUndo()) << "one step";
    }
}

} // namespace
