/*
 * Checks the list's geometry: how many rows a height holds, where each shown row's rectangle lies
 * as the first visible row changes, and which row and column a point hits. It also checks how a
 * column-width hint becomes pixel widths, the defaults read by property name, and how trimmedText
 * shortens a string to fit a width with its label. Most checks are case tables run under
 * SCOPED_TRACE, so a failure names its case.
 */
#include "ListViewFixture.h"

#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

namespace {

struct VisibleRowsCase {
    const char* name;
    int height;
    int rowHeight;
    int spacingHeight;
    int marginHeight;
    int visible;
};

// The counts match (height − 2 × margin + spacing) / (rowHeight + spacing) rounded down. For
// example, (66 + 2) / 17 = 4, (65 + 2) / 17 = 3, and with margins of 5, (76 − 10 + 2) / 17 = 4 and
// (75 − 10 + 2) / 17 = 3. A row pitch of zero or less, or a negative result, gives 0.
const VisibleRowsCase visibleRowsCases[] = {
    // Four rows of 15 with three spacings of 2 need 66 pixels.
    {"exactly four rows", 66, 15, 2, 0, 4},
    {"one pixel short of four", 65, 15, 2, 0, 3},
    {"a last spacing is not needed", 67, 15, 2, 0, 4},
    {"margins take room at both ends", 76, 15, 2, 5, 4},
    {"margins one pixel too wide", 75, 15, 2, 5, 3},
    {"no height", 0, 15, 2, 0, 0},
    {"margins wider than the list", 4, 15, 2, 5, 0},
    {"row height and spacing of nothing", 66, 0, 0, 0, 0},
    {"spacing that cancels the row", 66, 2, -2, 0, 0},
    {"negative pitch", 66, 2, -5, 0, 0},
};

} // namespace

TEST_F(ListViewTest, VisibleRowsFollowHeightRowsSpacingAndMargins)
{
    // Fifty rows outnumber any height tried, so only the geometry limits the count; each case sets
    // all four values again on the same list.
    list->setRowCount(50);
    for (const VisibleRowsCase& c : visibleRowsCases) {
        SCOPED_TRACE(c.name);
        list->setRowHeight(c.rowHeight);
        list->setSpacingHeight(c.spacingHeight);
        list->setMarginHeight(c.marginHeight);
        list->resize(100, c.height);
        EXPECT_EQ(list->visibleRowCount(), c.visible);
    }
}

// With a row pitch of zero nothing is shown, no point hits a row and painting still yields a
// picture. Keys still move the selection: Down takes 7 to 8, and End goes to the last row, 9.
TEST_F(ListViewTest, ListWithoutRowPitchShowsNothingAndStaysUsable)
{
    list->setRowCount(10);
    list->setRowHeight(0);
    list->setSpacingHeight(0);
    QScrollBar bar;
    list->setScrollBar(&bar);
    showFocused();
    EXPECT_EQ(list->visibleRowCount(), 0);
    EXPECT_TRUE(list->itemRect(0).isEmpty());
    EXPECT_EQ(list->rowAt(QPoint(5, 5)), -1);
    EXPECT_FALSE(picture().isNull());
    list->setValue(7);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->value(), 8);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->value(), 9);
}

TEST_F(ListViewTest, PropertiesStartWithTheSkinsDefaults)
{
    // By property name, as the views' layout code sets them.
    struct Case {
        const char* property;
        QVariant value;
    };
    const Case cases[] = {
        {"foregroundColor", QColor(182, 182, 182)},
        {"foregroundFocusColor", QColor(178, 178, 178)},
        {"selectedFocusColor", QColor(255, 255, 255)},
        {"oddRowColor", QColor(89, 89, 89)},
        {"evenRowColor", QColor(72, 71, 71)},
        {"backgroundFocusColor", QColor(0, 102, 0)},
        {"markedFrameColor", QColor(0, 255, 0)},
        {"rowHeight", 15},
        {"marginWidth", 0},
        {"marginHeight", 0},
        {"spacingWidth", 2},
        {"spacingHeight", 2},
        {"itemMarginWidth", 0},
        {"itemMarginHeight", 0},
        {"textOffsetX", 0},
        {"textOffsetY", 0},
        {"iconMargin", 5},
        {"columnCount", 1},
        {"columnIcon", 0},
        {"columnWidthHint", QString()},
        {"trim", false},
        {"trimLabel", QStringLiteral("...")},
        {"namedAddress", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(list->property(c.property), c.value);
    }
    EXPECT_EQ(list->orientation(), Qt::Vertical);
    EXPECT_TRUE(list->invertedAppearance());
    EXPECT_EQ(list->focusPolicy(), Qt::StrongFocus);

    // setProperty returns true only for a declared property, so this checks that rowHeight is one
    // before reading it back through its getter.
    EXPECT_TRUE(list->setProperty("rowHeight", 11));
    EXPECT_EQ(list->rowHeight(), 11);
    list->setProperty("columnCount", 0);
    EXPECT_EQ(list->columnCount(), 1) << "a list has at least one column";
}

TEST_F(ListViewTest, ItemRectanglesCoverOnlyTheRowsShown)
{
    list->setRowCount(10);
    list->setMarginWidth(4);
    list->setMarginHeight(3);
    list->setGeometry(0, 0, 100, 72); // 3 + 4 x 15 + 3 x 2 + 3
    ASSERT_EQ(list->visibleRowCount(), 4);

    struct Case {
        int first;
        int row;
        QRect rect;
    };
    // Row r's rectangle starts at y = 3 + 17 × (r − first), with x 4 and width 100 − 2 × 4 = 92;
    // for example, row 3 with first row 0 starts at 3 + 51 = 54. Rows outside the four shown give
    // an empty QRect. A first row of 9 is taken as 6, since 10 rows − 4 shown = 6.
    const Case cases[] = {
        {0, 0, QRect(4, 3, 92, 15)},
        {0, 1, QRect(4, 20, 92, 15)},
        {0, 3, QRect(4, 54, 92, 15)},
        {0, 4, QRect()},
        {0, -1, QRect()},
        {0, 10, QRect()},
        {5, 5, QRect(4, 3, 92, 15)},
        {5, 8, QRect(4, 54, 92, 15)},
        {5, 4, QRect()},
        {5, 9, QRect()},
        // Scrolling stops where the last row is the last one shown.
        {9, 6, QRect(4, 3, 92, 15)},
        {9, 9, QRect(4, 54, 92, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << ", row " << c.row);
        list->setFirstVisibleRow(c.first);
        EXPECT_EQ(list->itemRect(c.row), c.rect);
    }
}

TEST_F(ListViewTest, RowUnderAPointLeavesOutMarginsAndSpacing)
{
    list->setRowCount(3);
    list->setMarginWidth(4);
    list->setGeometry(0, 0, 100, 66);
    struct Case {
        QPoint pos;
        int row;
    };
    // Height 66 has room for four rows but only three exist, at y 0–14, 17–31 and 34–48. The
    // spacings at 15–16 and 32–33 belong to no row, and x runs 4–95 inside the 4-pixel side
    // margins, so y 55 and x 3 or 96 give −1.
    const Case cases[] = {
        {{50, 0}, 0},   {{50, 14}, 0}, {{50, 15}, -1}, {{50, 16}, -1}, {{50, 17}, 1},
        {{4, 40}, 2},   {{95, 40}, 2}, {{3, 40}, -1},  {{96, 40}, -1}, {{50, 55}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x() << "," << c.pos.y());
        EXPECT_EQ(list->rowAt(c.pos), c.row);
    }
}

TEST_F(ListViewTest, ColumnWidthHintIsTakenWhole)
{
    struct Case {
        const char* hint;
        int columns;
        QList<int> widths;
    };
    // 104 pixels less two margins of 2 leave 100; columns are 2 apart.
    const Case cases[] = {
        {"", 3, {32, 32, 32}},
        {"40,30", 3, {40, 30, 26}},
        {" 40 , 30 ", 3, {40, 30, 26}},
        {"40,-1", 3, {32, 32, 32}},
        {"a,10", 3, {32, 32, 32}},
        {"40,,30", 3, {32, 32, 32}},
        {"40,30,20,10", 3, {40, 30, 26}},
        {"40", 3, {40, 28, 28}},
        {"80,50", 3, {80, 18, 0}},
        {"500", 2, {100, 0}},
        {"40", 1, {100}},
        {"", 1, {100}},
    };
    // Cases run in turn on one list 100 usable pixels wide. Without a usable hint, the columns
    // share the width evenly: (100 − 2 × 2) / 3 = 32. Hint widths are taken in order, entries past
    // the last column but one are ignored, and the last column gets what is left: 100 − 40 − 30 −
    // 2 × 2 = 26. A negative, non-numeric or empty entry drops the whole hint. Overrunning widths
    // are cut: after 80 and a spacing, 18 remain for the second column and 0 for the third.
    list->setMarginWidth(2);
    list->resize(104, 66);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        list->setColumnCount(c.columns);
        list->setColumnWidthHint(QString::fromLatin1(c.hint));
        EXPECT_EQ(list->columnWidths(), c.widths);
    }
}

TEST_F(ListViewTest, ColumnUnderAPoint)
{
    list->setRowCount(1);
    list->setColumnCount(2);
    list->setColumnWidthHint(QStringLiteral("40"));
    struct Case {
        int x;
        int column;
    };
    // With the hint 40 and no side margins, column 0 spans x 0–39, the spacing 40–41 belongs to
    // neither column, and column 1 spans 42–99. y 30 lies where a second row would be, but the
    // list has only one.
    const Case cases[] = {{0, 0}, {39, 0}, {40, -1}, {41, -1}, {42, 1}, {99, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(list->columnAt(QPoint(c.x, 5)), c.column);
    }
    EXPECT_EQ(list->columnAt(QPoint(10, 30)), -1) << "no row there";
}

TEST(ListViewTrim, TextIsShortenedToFitWithItsLabel)
{
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("Warm Analogue Strings");
    const QString label = QStringLiteral("...");
    const int full = metrics.horizontalAdvance(text);

    // At the full width or more, the text comes back unchanged and without the label.
    EXPECT_EQ(CListView::trimmedText(metrics, text, full, label), text);
    EXPECT_EQ(CListView::trimmedText(metrics, text, full + 40, label), text);

    // The widths are just under the full text, half of it, and one pixel more than the label
    // alone; each must give the longest prefix that fits with the label after it.
    for (const int width : {full - 1, full / 2, metrics.horizontalAdvance(label) + 1}) {
        SCOPED_TRACE(width);
        const QString shown = CListView::trimmedText(metrics, text, width, label);
        ASSERT_TRUE(shown.endsWith(label));
        const QString kept = shown.chopped(label.size());
        EXPECT_TRUE(text.startsWith(kept));
        EXPECT_LE(metrics.horizontalAdvance(shown), width);
        EXPECT_GT(metrics.horizontalAdvance(text.left(kept.size() + 1) + label), width)
            << "one more character would have fitted";
    }
    EXPECT_EQ(CListView::trimmedText(metrics, text, 1, label), label)
        << "nothing of the text fits";
    EXPECT_EQ(CListView::trimmedText(metrics, text, full / 2, QStringLiteral("~")).right(1),
              QStringLiteral("~"));
}
