// The bound line edit: held-back typing, accept, abort and its validator.
#include "editor/widgets/CLineEdit.h"

#include "ControlsTestSupport.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace controlstest;

namespace {

// The template name, the address the field's "templateName" is bound to.
const ParamAddress kTemplateName(0, 0, 13, -1);

class LineEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&view);
        edit = new CLineEdit(&view);
        edit->setNamedAddress(QStringLiteral("templateName"));
        // The button is where focus goes when a test leaves the field.
        other = new QPushButton(QStringLiteral("other"), &view);
        layout->addWidget(edit);
        layout->addWidget(other);
        // Set before binding, so the field shows "Piano" from the start.
        memory.api.setParam(kTemplateName, QStringLiteral("Piano"));
        memory.bind(&view);
        view.show();
        view.activateWindow();
        // Focus changes, which start and end edits, need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        // Each test starts outside an edit.
        other->setFocus(Qt::OtherFocusReason);
        ASSERT_FALSE(edit->isEditing());
    }
    QString stored() { return memory.api.getParamQString(kTemplateName); }
    // Focus in, everything selected, the text typed over it.
    void typeOver(const QString& text)
    {
        // Mouse focus starts an edit; everything is then selected so the typing replaces it.
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        // A typed tab would move the focus on, so tabs come in as a paste.
        if (text.contains(QLatin1Char('\t')))
            edit->insert(text);
        else
            QTest::keyClicks(edit, text);
    }

    Memory memory;
    QWidget view;
    CLineEdit* edit = nullptr;
    QPushButton* other = nullptr;
};

TEST_F(LineEdit, ReturnWritesOnceAndEscapeWritesNothing)
{
    struct Case {
        bool endTrim;
        const char* typed;
        Qt::Key key;
        const char* result;
        int writes;
    } const cases[] = {
        {false, "Bass  ", Qt::Key_Return, "Bass  ", 1},
        {true, "Bass \t ", Qt::Key_Return, "Bass", 1},
        {true, " Bass", Qt::Key_Enter, " Bass", 1}, // only the end is trimmed
        {true, "Bass  ", Qt::Key_Escape, "Piano", 0},
        {false, "Bass", Qt::Key_Escape, "Piano", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "end trim " << c.endTrim << " typed '" << c.typed << "' key " << c.key);
        memory.api.setParam(kTemplateName, QStringLiteral("Piano"));
        ASSERT_EQ(edit->text(), QStringLiteral("Piano"));
        edit->setEndTrim(c.endTrim);
        QSignalSpy started(edit, &CLineEdit::started);
        QSignalSpy accepted(edit, &CLineEdit::accepted);
        QSignalSpy aborted(edit, &CLineEdit::aborted);
        // Made after the value is reset to "Piano", so it counts only this case's write.
        ChangeCounter counter(memory.api, kTemplateName);
        typeOver(QString::fromLatin1(c.typed));
        EXPECT_EQ(started.count(), 1);
        EXPECT_EQ(counter.changes, 0) << "typing is held back";
        EXPECT_EQ(stored(), QStringLiteral("Piano"));
        QTest::keyClick(edit, c.key);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.result));
        EXPECT_EQ(stored(), QString::fromLatin1(c.result));
        EXPECT_EQ(counter.changes, c.writes);
        const bool accepting = c.key != Qt::Key_Escape;
        EXPECT_EQ(accepted.count(), accepting ? 1 : 0);
        EXPECT_EQ(aborted.count(), accepting ? 0 : 1);
        // With either key the field gives up focus and the edit ends.
        EXPECT_FALSE(edit->hasFocus());
        EXPECT_FALSE(edit->isEditing());
    }
}

TEST_F(LineEdit, LeavingTheFieldAcceptsOnlyAcceptableText)
{
    edit->setValidatorRegExp(QStringLiteral("[A-Z][a-z]+"));
    struct Case {
        const char* typed;
        const char* result;
        bool accepted;
    } const cases[] = {{"Bass", "Bass", true}, {"B", "Piano", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        memory.api.setParam(kTemplateName, QStringLiteral("Piano"));
        QSignalSpy accepted(edit, &CLineEdit::accepted);
        QSignalSpy aborted(edit, &CLineEdit::aborted);
        typeOver(QString::fromLatin1(c.typed));
        other->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.result));
        EXPECT_EQ(stored(), QString::fromLatin1(c.result));
        EXPECT_EQ(accepted.count(), c.accepted ? 1 : 0);
        EXPECT_EQ(aborted.count(), c.accepted ? 0 : 1);
    }
    // The validator is case-sensitive, and an empty expression removes it.
    typeOver(QStringLiteral("bass"));
    // Each keystroke would make the text start with a lower-case letter, so none is let in and the
    // selected "Piano" stays.
    EXPECT_EQ(edit->text(), QStringLiteral("Piano")) << "no lower-case first letter";
    QTest::keyClick(edit, Qt::Key_Escape);
    edit->setValidatorRegExp(QString());
    EXPECT_EQ(edit->validator(), nullptr);
    typeOver(QStringLiteral("bass"));
    EXPECT_EQ(edit->text(), QStringLiteral("bass"));
    // Without a validator the same text is taken and written on Return.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(stored(), QStringLiteral("bass"));
}

TEST_F(LineEdit, VisitWithoutTypingEndsTheEdit)
{
    QSignalSpy started(edit, &CLineEdit::started);
    QSignalSpy accepted(edit, &CLineEdit::accepted);
    // Focus in and straight out: one start and one accept, with nothing typed.
    edit->setFocus(Qt::TabFocusReason);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(edit->isEditing());
    // Outside an edit again: a text set from outside is written at once.
    edit->setText(QStringLiteral("Strings"));
    EXPECT_EQ(stored(), QStringLiteral("Strings"));
}

TEST_F(LineEdit, OutsideAnEditTextGoesBothWaysAtOnce)
{
    ChangeCounter counter(memory.api, kTemplateName);
    edit->setText(QStringLiteral("Lead"));
    EXPECT_EQ(stored(), QStringLiteral("Lead"));
    EXPECT_EQ(counter.changes, 1);
    memory.api.setParam(kTemplateName, QStringLiteral("Organ"));
    EXPECT_EQ(edit->text(), QStringLiteral("Organ"));
    // One change from setText and one from the outside write; an echo would make it three.
    EXPECT_EQ(counter.changes, 2) << "the shown change is not written back";
}

TEST_F(LineEdit, UnboundFieldWritesNothing)
{
    CLineEdit loose;
    loose.setNamedAddress(QStringLiteral("templateName"));
    // Never bound, so its text reaches no memory.
    loose.setText(QStringLiteral("Loose"));
    EXPECT_EQ(stored(), QStringLiteral("Piano"));
    EXPECT_FALSE(loose.hasFrame());
}

TEST_F(LineEdit, AnEditLandsWhereItWasTypedWhenTheFieldMoves)
{
    // Template 2's name; the field moves there while an edit is open.
    const ParamAddress secondName(0, 1, 13, -1);
    struct Case {
        const char* typed; // empty: the field is only visited
        const char* first;
        const char* second;
        int editedSignals;
    } const cases[] = {
        {"Bass", "Bass", "Organ", 0},
        {"", "Piano", "Organ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts on template 0 with both names reset.
        assignTemplate(&view, 0);
        memory.api.setParam(kTemplateName, QStringLiteral("Piano"));
        memory.api.setParam(secondName, QStringLiteral("Organ"));
        QSignalSpy edited(edit, &CLineEdit::edited);
        if (*c.typed)
            typeOver(QString::fromLatin1(c.typed));
        else
            edit->setFocus(Qt::MouseFocusReason);
        // The field moves while its edit is still open.
        assignTemplate(&view, 1);
        EXPECT_EQ(stored(), QString::fromLatin1(c.first));
        EXPECT_EQ(edit->text(), QStringLiteral("Organ")) << "the field shows the value it moved to";
        // The field keeps the focus and edits the new value from here on.
        EXPECT_TRUE(edit->isEditing());
        // Leaving ends the edit; with nothing typed for template 1, nothing is written there.
        other->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(memory.api.getParamQString(secondName), QString::fromLatin1(c.second))
            << "nothing was written into the template moved to";
        // Even the write the move makes for typed text emits no edited signal.
        EXPECT_EQ(edited.count(), c.editedSignals);
    }
}

TEST_F(LineEdit, AFieldMovedWithinTheSameValueKeepsItsEdit)
{
    // The template name does not depend on the knob.
    typeOver(QStringLiteral("Ba"));
    // Moving to another controller leaves the template name's address as it was, so the open edit
    // and its "Ba" are kept.
    assignController(&view, 5);
    EXPECT_TRUE(edit->isEditing());
    EXPECT_EQ(edit->text(), QStringLiteral("Ba"));
    EXPECT_EQ(stored(), QStringLiteral("Piano"));
    // Typing goes on from "Ba", and Return writes "Bass".
    QTest::keyClicks(edit, QStringLiteral("ss"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(stored(), QStringLiteral("Bass"));
}

TEST_F(LineEdit, AnUnchangedEditNeverWritesItsOldTextOverAnOutsideChange)
{
    QSignalSpy edited(edit, &CLineEdit::edited);
    edit->setFocus(Qt::MouseFocusReason);
    // The keyboard (or a command) changes the value while the field is open.
    memory.api.setParam(kTemplateName, QStringLiteral("Organ"));
    // Untouched, the open field shows the outside change, and its Return writes nothing back.
    EXPECT_EQ(edit->text(), QStringLiteral("Organ")) << "nothing typed yet: the field follows";
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(stored(), QStringLiteral("Organ"));
    EXPECT_EQ(edited.count(), 0);

    // Typed text waits for the accept even when the value changes meanwhile.
    typeOver(QStringLiteral("Bass"));
    memory.api.setParam(kTemplateName, QStringLiteral("Lead"));
    // Once something is typed, the field keeps the typed text over an outside change, and Return
    // writes it.
    EXPECT_EQ(edit->text(), QStringLiteral("Bass"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(stored(), QStringLiteral("Bass"));
    EXPECT_EQ(edited.count(), 1);

    // Escape gives back the value as it is now, not as it was.
    typeOver(QStringLiteral("Keys"));
    memory.api.setParam(kTemplateName, QStringLiteral("Pad"));
    QTest::keyClick(edit, Qt::Key_Escape);
    // Escape shows the value now in memory, "Pad", not the "Lead" that was there when the typing
    // began.
    EXPECT_EQ(edit->text(), QStringLiteral("Pad"));
    EXPECT_EQ(stored(), QStringLiteral("Pad"));
}

} // namespace
