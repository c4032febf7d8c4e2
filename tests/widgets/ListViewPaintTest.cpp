/*
 * Grabs the rendered list and reads its pixels back. Row backgrounds alternate by row number, the
 * selection gets the focus background only while focused, and marked rows get an outline. Text
 * colour tells selection and focus, and column widths and text offsets place the texts. Trimming
 * ends text with its label, icons sit before the text, and the small font is drawn enlarged. The
 * expected colours are the skin defaults, so these tests rely on those staying unchanged.
 */
#include "ListViewFixture.h"

#include <QFont>
#include <QPainter>

namespace {

// These are the defaults the layout test reads by property name; no test here changes them.
const QColor focusBackground(0, 102, 0);
const QColor oddRow(89, 89, 89);
const QColor evenRow(72, 71, 71);
const QColor markedFrame(0, 255, 0);

// A point inside a row away from any text.
QPoint rowEnd(const QRect& item)
{
    // right() is the last pixel inside the row, so this point lies 2 pixels in from the edge,
    // inside a marked row's outline.
    return QPoint(item.right() - 2, item.center().y());
}

} // namespace

TEST_F(ListViewTest, RowBackgroundsShowParityAndFocusedSelection)
{
    list->setRowCount(6);
    list->setValue(1);
    showFocused();

    struct Probe {
        const char* name;
        int row;
        QColor colour;
    };
    // Parity counts rows from one, so row 0 is odd and row 3 even; the selected row 1 shows the
    // focus background in place of its even colour.
    const Probe focused[] = {
        {"first row", 0, oddRow},
        {"selected row", 1, focusBackground},
        {"third row", 2, oddRow},
        {"fourth row", 3, evenRow},
    };
    QImage image = picture();
    for (const Probe& p : focused) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(image.pixelColor(rowEnd(list->itemRect(p.row))), p.colour);
    }

    // Without focus the selected row looks like any other.
    list->clearFocus();
    ASSERT_FALSE(list->hasFocus());
    image = picture();
    EXPECT_EQ(image.pixelColor(rowEnd(list->itemRect(1))), evenRow);

    // The spacing between rows is left to the skin behind the list.
    const QImage buffer = list->doubleBuffer().pixmap().toImage();
    // In the list's own buffer, the spacing scanlines y 15 and 16, between row 0 at 0–14 and row 1
    // at 17–31, have alpha 0.
    EXPECT_EQ(buffer.pixelColor(50, 15).alpha(), 0);
    EXPECT_EQ(buffer.pixelColor(50, 16).alpha(), 0);
}

TEST_F(ListViewTest, SelectionFollowsScrolling)
{
    list->setRowCount(20);
    list->setValue(5);
    showFocused();
    // With row 4 scrolled to the top, parity still follows the row number, not the screen
    // position, and the focused selection stays on row 5.
    list->setFirstVisibleRow(4);
    const QImage image = picture();
    EXPECT_EQ(image.pixelColor(rowEnd(list->itemRect(4))), oddRow) << "row 4 is the fifth";
    EXPECT_EQ(image.pixelColor(rowEnd(list->itemRect(7))), evenRow);
    EXPECT_EQ(image.pixelColor(rowEnd(list->itemRect(5))), focusBackground);
}

TEST_F(ListViewTest, MarkedRowsGetAFrame)
{
    list->setRowCount(4);
    list->setValue(0);
    list->setItemMarked(2, true);
    showFocused();
    const QRect item = list->itemRect(2);
    QImage image = picture();
    // Row 2, the third and so odd, has the frame colour at its corners and left edge but keeps its
    // fill inside; the next row's corner shows that the frame does not spill over.
    EXPECT_EQ(image.pixelColor(item.topLeft()), markedFrame);
    EXPECT_EQ(image.pixelColor(item.bottomRight()), markedFrame);
    EXPECT_EQ(image.pixelColor(item.left(), item.center().y()), markedFrame);
    EXPECT_EQ(image.pixelColor(rowEnd(item)), oddRow) << "only the outline";
    EXPECT_EQ(image.pixelColor(list->itemRect(3).topLeft()), evenRow);

    list->clearMarks();
    image = picture();
    EXPECT_EQ(image.pixelColor(item.topLeft()), oddRow);
}

TEST_F(ListViewTest, TextColourTellsSelectionAndFocus)
{
    // Colours far apart, so that no blend of one can be taken for another.
    const QColor plain(220, 0, 0);
    const QColor withFocus(0, 0, 220);
    const QColor selectedWithFocus(0, 220, 220);
    list->setForegroundColor(plain);
    list->setForegroundFocusColor(withFocus);
    list->setSelectedFocusColor(selectedWithFocus);
    QFont font;
    font.setPixelSize(13);
    font.setBold(true);
    list->setFont(font);
    list->setRowCount(3);
    for (int row = 0; row < 3; ++row)
        list->setItemText(row, QStringLiteral("MMMM"));
    list->setValue(1);
    showFocused();

    QImage image = picture();
    // The bold 13-pixel font gives strokes thick enough to hold pixels of the exact ink colour,
    // which containsColour needs. While focused, only the selected row uses the selected colour
    // and the others use the focus colour.
    EXPECT_TRUE(containsColour(image, list->itemRect(1), selectedWithFocus));
    EXPECT_FALSE(containsColour(image, list->itemRect(1), withFocus));
    EXPECT_TRUE(containsColour(image, list->itemRect(0), withFocus));
    EXPECT_FALSE(containsColour(image, list->itemRect(0), plain));

    list->clearFocus();
    image = picture();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(containsColour(image, list->itemRect(row), plain));
        EXPECT_FALSE(containsColour(image, list->itemRect(row), selectedWithFocus));
    }
}

TEST_F(ListViewTest, ColumnsAndTextOffsetsPlaceTheTexts)
{
    const QColor ink(250, 250, 0);
    list->setForegroundColor(ink);
    QFont font;
    font.setPixelSize(13);
    font.setBold(true);
    list->setFont(font);
    list->setColumnCount(2);
    list->setColumnWidthHint(QStringLiteral("48"));
    list->setTextOffsetX(4);
    list->setRowCount(2);
    list->setItemText(0, 1, QStringLiteral("MM"));
    list->setItemText(1, 0, QStringLiteral("MM"));
    showFocused();
    // Without focus every row draws in the foreground colour, the one ink looked for here.
    list->clearFocus();

    const QImage image = picture();
    const QRect first = list->itemRect(0);
    const QRect second = list->itemRect(1);
    // The hint 48 puts column 0 at x 0–47 and column 1 from 50, after the spacing. Row 0's text is
    // only in column 1, and row 1's is in column 0, starting at x 4 from the text offset.
    EXPECT_FALSE(containsColour(image, QRect(0, first.top(), 50, first.height()), ink));
    EXPECT_TRUE(containsColour(image, QRect(50, first.top(), 50, first.height()), ink));
    EXPECT_TRUE(containsColour(image, QRect(0, second.top(), 48, second.height()), ink));
    EXPECT_FALSE(containsColour(image, QRect(0, second.top(), 4, second.height()), ink))
        << "the text offset keeps the text off the column's edge";
}

TEST_F(ListViewTest, TrimmedTextEndsWithItsLabel)
{
    const QColor ink(250, 250, 0);
    list->setForegroundColor(ink);
    QFont font;
    font.setPixelSize(13);
    font.setBold(true);
    list->setFont(font);
    list->setColumnCount(2);
    list->setColumnWidthHint(QStringLiteral("40"));
    list->setRowCount(1);
    list->setItemText(0, 0, QStringLiteral("MMMMMMMMMMMM"));
    list->setTrimLabel(QStringLiteral("."));
    showFocused();
    list->clearFocus();

    // Whole letters that fit beside the label; after them only the label's
    // dot, low on the line, so the upper half of the rest stays empty.
    const QFontMetrics metrics(font);
    // For example, if the dot advanced 4 pixels and M 12, (40 − 4) / 12 = 3 letters fit, the label
    // starts at 36, and the probe covers x 37–39 in the top half of the row.
    const int letters = (40 - metrics.horizontalAdvance(QStringLiteral("."))) /
                        metrics.horizontalAdvance(QStringLiteral("M"));
    const int labelLeft = letters * metrics.horizontalAdvance(QStringLiteral("M"));
    const QRect item = list->itemRect(0);
    const QRect afterLetters(labelLeft + 1, item.top(), 40 - labelLeft - 1, item.height() / 2);
    ASSERT_FALSE(afterLetters.isEmpty());

    EXPECT_TRUE(containsColour(picture(), afterLetters, ink)) << "without trimming a letter is cut";
    list->setTrim(true);
    const QImage image = picture();
    // Trimmed, only the low dot follows the letters, and nothing is drawn past the 40-pixel first
    // column.
    EXPECT_FALSE(containsColour(image, afterLetters, ink));
    EXPECT_TRUE(containsColour(image, QRect(0, item.top(), labelLeft, item.height()), ink));
    EXPECT_FALSE(containsColour(image, QRect(40, item.top(), 60, item.height()), ink));
}

TEST_F(ListViewTest, IconSitsInItsColumnBeforeTheText)
{
    QPixmap icon(6, 6);
    icon.fill(QColor(255, 0, 255));
    list->setTextOffsetX(3);
    list->setRowCount(2);
    list->setItemIcon(1, icon);
    showFocused();
    list->clearFocus();
    const QImage image = picture();
    const QRect item = list->itemRect(1);
    const int middle = item.center().y();
    // The 6-pixel icon sits after the text offset of 3 in column 0, the default icon column. So x
    // 3–8 are icon, and x 2 and 9 show row 1's even background; row 0, with no icon, has none of
    // its colour.
    EXPECT_EQ(image.pixelColor(2, middle), evenRow);
    EXPECT_EQ(image.pixelColor(3, middle), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(8, middle), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(9, middle), evenRow);
    EXPECT_FALSE(containsColour(image, list->itemRect(0), QColor(255, 0, 255)));
}

namespace {

// Rows of the picture's area with any pixel far from the background: the
// height the row's text is drawn at.
int inkRows(const QImage& image, const QRect& area, const QColor& background)
{
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Channel differences are summed: the yellow ink (250, 250, 0) against the odd-row
            // grey (89, 89, 89) differs by 161 + 161 + 89 = 411, well above 120, while antialiased
            // pixels close to the grey are not counted.
            ink = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue()) > 120;
        }
        rows += ink;
    }
    return rows;
}

TEST_F(ListViewTest, TheWindowsSmallFontIsDrawnAsLargeAsTheRowAllows)
{
    QFont small(QStringLiteral("Velmor EBM 8"));
    small.setPixelSize(8);
    list->setFont(small);
    list->setForegroundColor(QColor(250, 250, 0));
    list->setRowCount(1);
    list->setItemText(0, 0, QStringLiteral("Hg Piano"));
    showFocused();
    list->clearFocus();
    const QRect item = list->itemRect(0);
    ASSERT_GE(item.height(), 15);
    // Capital to descender of an 11-pixel font, not the 8 pixels it was given.
    EXPECT_GE(inkRows(picture(), item, oddRow), 10);
}

} // namespace
