/*
 * Builds a key-recording 200-by-200 window holding a 100-by-66 list, shows it active with the list
 * focused, grabs the list as an ARGB32 image and scans image areas for one exact colour.
 */
#include "ListViewFixture.h"

#include <QKeyEvent>

void KeyRecorder::keyPressEvent(QKeyEvent* e)
{
    keys.append(e->key());
}

void ListViewTest::SetUp()
{
    window->resize(200, 200);
    list = new CListView(window.get());
    list->setGeometry(0, 0, 100, 66);
}

void ListViewTest::showFocused()
{
    window->show();
    QApplication::setActiveWindow(window.get());
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
}

QImage ListViewTest::picture()
{
    return list->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool containsColour(const QImage& image, const QRect& rect, const QColor& colour)
{
    // Clipping to the image keeps every pixelColor call in range; a rectangle wholly outside the
    // image gives an empty area and false.
    const QRect area = rect & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}
