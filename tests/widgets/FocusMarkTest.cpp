// The keyboard-focus ring of the painted controls: lit once the keyboard
// moves focus, on the focused control only, and not for a click.
#include "editor/widgets/CTextSlider.h"
#include "editor/widgets/FocusMark.h"

#include "ControlsTestSupport.h"

#include <QVBoxLayout>

using namespace controlstest;

namespace {

const QColor kRing(0, 204, 0);

// Every pixel along the control's edge in the ring's colour.
bool ringed(QWidget& widget)
{
    const QImage image = shown(widget);
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, 0) != kRing || image.pixelColor(x, image.height() - 1) != kRing)
            return false;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(0, y) != kRing || image.pixelColor(image.width() - 1, y) != kRing)
            return false;
    return true;
}

TEST(FocusMark, TheKeyboardsFocusIsRingedAndFollowsTab)
{
    QWidget window;
    auto* first = new CTextSlider(&window);
    auto* second = new CTextSlider(&window);
    first->setGeometry(0, 0, 40, 15);
    second->setGeometry(0, 20, 40, 15);
    ASSERT_TRUE(showAndWait(window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    first->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_FALSE(ringed(*first)) << "a click shows no ring";

    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(ringed(*second));
    EXPECT_FALSE(ringed(*first));
    // Inside the ring the control shows what it always shows.
    EXPECT_NE(shown(*second).pixelColor(20, 7), kRing);

    QTest::keyClick(second, Qt::Key_Backtab);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_TRUE(ringed(*first));
    EXPECT_FALSE(ringed(*second));
}

} // namespace
