// The on/off and radio buttons against the memory they are bound to.
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CRadioButton.h"

#include "ControlsTestSupport.h"

#include <QKeyEvent>
#include <memory>
#include <vector>

using namespace controlstest;

namespace {

// Checks COnOffButton and CRadioButton against the Memory from ControlsTestSupport, through the
// named address "knobA1/ccNumber", which the tests read back as knob kKnobA1, field kCcNumber.
// Tests set memory values and read the checked state, click and read the written values, and count
// change notifications with ChangeCounter. On shown widgets they send mouse and key events through
// QTest. The painting tests give a button a strip image from makeStrip and compare one probed
// pixel with cellColour for the expected column and row.
constexpr int kKnobA1 = 0;
constexpr int kCcNumber = 1;

// Buttons are made as children of view; loops that make one per case delete it at the end of the
// case so earlier buttons do not stay bound.
class ButtonBinding : public ::testing::Test {
protected:
    // An on/off button on knob A1's CC number, with values that are not the
    // number's own minimum and maximum.
    COnOffButton* makeOnOff(int onValue = 100, int offValue = 20)
    {
        auto* button = new COnOffButton(&view);
        button->setOnValue(onValue);
        button->setOffValue(offValue);
        button->setNamedAddress(QStringLiteral("knobA1/ccNumber"));
        button->resize(40, 30);
        return button;
    }
    int memoryValue() { return memory.value(kKnobA1, kCcNumber); }

    // Members are destroyed in reverse order, so view and its child buttons go before memory.
    Memory memory;
    QWidget view;
};

struct FollowCase {
    bool startChecked;
    int memoryValue;
    bool checked;
};

TEST_F(ButtonBinding, OnOffButtonFollowsOnlyItsTwoValues)
{
    // 100 is the on value and 20 the off value; 55 is neither, so in the last case the button
    // stays checked as it started.
    const FollowCase cases[] = {
        {false, 100, true}, {false, 20, false}, {false, 55, false},
        {true, 20, false},  {true, 100, true},  {true, 55, true}, // any other value changes nothing
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "checked " << c.startChecked << ", memory " << c.memoryValue);
        // Each case starts from 0, which is neither button value.
        memory.set(kKnobA1, kCcNumber, 0);
        COnOffButton* button = makeOnOff();
        memory.bind(button);
        button->setChecked(c.startChecked);
        memory.set(kKnobA1, kCcNumber, c.memoryValue);
        EXPECT_EQ(button->isChecked(), c.checked);
        delete button;
    }
}

TEST_F(ButtonBinding, OnOffButtonWritesItsValueForEachClick)
{
    // Starting at the off value, the first click writes 100 and the second writes 20, and each
    // write counts as one change.
    memory.set(kKnobA1, kCcNumber, 20);
    COnOffButton* button = makeOnOff();
    memory.bind(button);
    ChangeCounter counter(memory.api, ParamAddress(0, 0, kKnobA1, kCcNumber));
    button->click();
    EXPECT_EQ(memoryValue(), 100);
    button->click();
    EXPECT_EQ(memoryValue(), 20);
    EXPECT_EQ(counter.changes, 2);
    // The memory's own change is shown, and not written back a second time.
    memory.set(kKnobA1, kCcNumber, 100);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(counter.changes, 3);
}

TEST_F(ButtonBinding, UnboundButtonsWriteNothing)
{
    COnOffButton* onOff = makeOnOff();
    auto* radio = new CRadioButton(&view);
    radio->setOnValue(9);
    radio->setNamedAddress(QStringLiteral("knobA1/ccNumber"));
    // Given an address but never bound to the memory.
    onOff->click();
    radio->click();
    EXPECT_TRUE(onOff->isChecked());
    EXPECT_TRUE(radio->isChecked());
    EXPECT_EQ(memoryValue(), 0);
}

struct TriggerCase {
    COnOffButton::TOnOffStateTrigger onTrigger;
    COnOffButton::TOnOffStateTrigger offTrigger;
    bool startChecked;
    bool checkedAfterPress;
    bool checkedAfterRelease;
};

// The triggers choose whether the press or the release turns the button on or off. With on at push
// and off at release, an unchecked button checks on the press and the release leaves it alone; a
// checked one stays checked through the press and unchecks on the release.
TEST_F(ButtonBinding, OnOffTriggersChooseThePressOrTheRelease)
{
    using B = COnOffButton;
    view.resize(100, 100);
    // The view must be shown so the mouse and key events reach the buttons.
    ASSERT_TRUE(showAndWait(view));
    const TriggerCase cases[] = {
        {B::buttonRelease, B::buttonRelease, false, false, true},
        {B::buttonRelease, B::buttonRelease, true, true, false},
        {B::buttonPush, B::buttonRelease, false, true, true},
        {B::buttonPush, B::buttonRelease, true, true, false},
        {B::buttonRelease, B::buttonPush, true, false, false},
        {B::buttonRelease, B::buttonPush, false, false, true},
        {B::buttonPush, B::buttonPush, false, true, true},
        {B::buttonPush, B::buttonPush, true, false, false},
    };
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "on trigger " << c.onTrigger << ", off trigger " << c.offTrigger
                                        << ", checked " << c.startChecked);
        COnOffButton* button = makeOnOff();
        memory.bind(button);
        button->setOnStateTrigger(c.onTrigger);
        button->setOffStateTrigger(c.offTrigger);
        button->setChecked(c.startChecked);
        button->show();
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 15));
        EXPECT_EQ(button->isChecked(), c.checkedAfterPress);
        // The memory follows each change at once, press and release alike.
        EXPECT_EQ(memoryValue(), c.checkedAfterPress ? 100 : 20);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(20, 15));
        EXPECT_EQ(button->isChecked(), c.checkedAfterRelease);
        EXPECT_EQ(memoryValue(), c.checkedAfterRelease ? 100 : 20);
        // The next click by key toggles once more, whatever the press did.
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(button->isChecked(), !c.checkedAfterRelease);
        delete button;
    }
}

TEST_F(ButtonBinding, RadioButtonsBoundToOneValueAreOneChoice)
{
    std::vector<CRadioButton*> radios;
    for (int value : {3, 5, 7}) {
        auto* radio = new CRadioButton(&view);
        radio->setOnValue(value);
        radio->setNamedAddress(QStringLiteral("knobA1/ccNumber"));
        // Each radio is placed at x = value × 10 (30, 50, 70), so their rectangles stay apart.
        radio->setGeometry(value * 10, 0, 20, 20);
        radios.push_back(radio);
    }
    auto checked = [&] {
        std::vector<bool> out;
        for (CRadioButton* r : radios)
            out.push_back(r->isChecked());
        return out;
    };
    memory.set(kKnobA1, kCcNumber, 5);
    // Binding the parent view is enough; every radio under it picks up the memory's value 5.
    memory.bind(&view);
    EXPECT_EQ(checked(), (std::vector<bool>{false, true, false}));

    ChangeCounter counter(memory.api, ParamAddress(0, 0, kKnobA1, kCcNumber));
    radios[2]->click();
    EXPECT_EQ(memoryValue(), 7);
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(counter.changes, 1) << "only the newly checked button writes";
    radios[2]->click();
    EXPECT_EQ(counter.changes, 1) << "a checked radio button stays checked and writes nothing";

    memory.set(kKnobA1, kCcNumber, 3);
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
    memory.set(kKnobA1, kCcNumber, 99);
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false})) << "no button for 99: the choice stays";
}

TEST_F(ButtonBinding, RadioPushTriggerChoosesAtThePress)
{
    // The radio has no parent here, so the unique_ptr deletes it when the test ends.
    auto* radio = new CRadioButton;
    std::unique_ptr<CRadioButton> owner(radio);
    radio->setOnValue(12);
    radio->setNamedAddress(QStringLiteral("knobA1/ccNumber"));
    radio->setRadioStateTrigger(CRadioButton::buttonPush);
    radio->resize(20, 20);
    memory.bind(radio);
    ASSERT_TRUE(showAndWait(*radio));
    // With the push trigger the value 12 is written on the press; the release changes nothing.
    QTest::mousePress(radio, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(radio->isChecked());
    EXPECT_EQ(memoryValue(), 12);
    QTest::mouseRelease(radio, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(radio->isChecked());
}

// Records the keys that reach it.
class KeyRecorder : public QWidget {
public:
    std::vector<int> pressed;
    std::vector<int> released;

protected:
    void keyPressEvent(QKeyEvent* e) override { pressed.push_back(e->key()); }
    void keyReleaseEvent(QKeyEvent* e) override { released.push_back(e->key()); }
};

TEST(OnOffButtonKeys, ArrowsTravelToTheView)
{
    KeyRecorder view;
    auto* button = new COnOffButton(&view);
    view.resize(100, 100);
    ASSERT_TRUE(showAndWait(view));
    button->setFocus();
    const int arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    for (int key : arrows)
        QTest::keyClick(button, Qt::Key(key));
    // The arrow keys reach the view both pressed and released, in the order sent, and leave the
    // button unchecked.
    EXPECT_EQ(view.pressed, std::vector<int>(std::begin(arrows), std::end(arrows)));
    EXPECT_EQ(view.released, std::vector<int>(std::begin(arrows), std::end(arrows)));
    EXPECT_FALSE(button->isChecked());
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_TRUE(button->isChecked()) << "other keys are the button's";
    // Space toggles the button and is not passed on, so the view still has only the four arrow
    // presses.
    EXPECT_EQ(view.pressed.size(), 4u);
}

struct PaintCase {
    bool hasDownImage;
    bool checked;
    bool held;
    int row;
};

// The strip has two category columns, and category 1 always picks column 1. With a down image
// there are three rows: plain, checked, held. Without one there are two rows, and a held button
// shows the checked row 1.
TEST(StripButtonPainting, ShowsTheCellOfItsStateAndCategory)
{
    const PaintCase cases[] = {
        {true, false, false, 0}, {true, true, false, 1}, {true, false, true, 2},
        {false, false, false, 0}, {false, true, false, 1}, {false, false, true, 1},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "down image " << c.hasDownImage << " checked " << c.checked << " held "
                                        << c.held);
        COnOffButton button;
        button.resize(40, 30);
        button.setHasDownImage(c.hasDownImage);
        button.setImageCategories(2);
        button.setCategory(1);
        button.setCombinedImage(makeStrip(2, c.hasDownImage ? 3 : 2, QSize(10, 10)));
        button.setChecked(c.checked);
        ASSERT_TRUE(showAndWait(button));
        if (c.held)
            QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 15));
        EXPECT_EQ(probe(button, QPoint(20, 15)), cellColour(1, c.row));
        if (c.held)
            QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(38, 28));
    }
}

// With zero or negative categories, column 0 is used; category 7 of 3 picks the last column, 2,
// and −1 picks column 0. The 10×10 cell in a 40×30 button covers x 15–25 and y 10–20 when centred,
// the corner up to (10, 10) at top left, and from (30, 20) at bottom right, so each probe point
// falls inside the cell.
TEST(StripButtonPainting, CategoryOutsideTheStripAndAlignment)
{
    struct Case {
        int categories;
        int category;
        Qt::Alignment alignment;
        QPoint inside;
        int column;
    } const cases[] = {
        {0, 5, Qt::AlignCenter, {20, 15}, 0},
        {-2, 1, Qt::AlignCenter, {20, 15}, 0},
        {3, 7, Qt::AlignCenter, {20, 15}, 2},
        {3, -1, Qt::AlignLeft | Qt::AlignTop, {5, 5}, 0},
        {3, 1, Qt::AlignRight | Qt::AlignBottom, {35, 25}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "categories " << c.categories << " category " << c.category);
        CRadioButton button;
        button.resize(40, 30);
        button.setImageCategories(c.categories);
        button.setCategory(c.category);
        button.setAlignment(c.alignment);
        // The strip gets at least one column even when the category count is 0 or negative.
        button.setCombinedImage(makeStrip(std::max(1, c.categories), 3, QSize(10, 10)));
        ASSERT_TRUE(showAndWait(button));
        EXPECT_EQ(probe(button, c.inside), cellColour(c.column, 0));
    }
}

} // namespace
