// Which cell of a strip a control shows and where it lands.
#include "editor/widgets/StripCell.h"

#include "ControlsTestSupport.h"

#include <QPainter>

using namespace controlstest;

namespace {

// One case of columnFor: the category asked for, the strip's category count, and the column
// expected.
struct ColumnCase {
    int category;
    int imageCategories;
    int column;
};

TEST(StripCell, ColumnIsTheCategoryWithinTheStrip)
{
    // Categories below zero clamp to column 0, and those past the end clamp to the last column. A
    // count of zero or less is treated as a single column.
    const ColumnCase cases[] = {
        {0, 4, 0}, {2, 4, 2}, {3, 4, 3},
        {-1, 4, 0},   // below the first column
        {9, 4, 3},    // above the last paints the last
        {2, 0, 0},    // no categories: one column
        {2, -3, 0},
        {0, 1, 0},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " of " << c.imageCategories);
        EXPECT_EQ(strip::columnFor(c.category, c.imageCategories), c.column);
        // columnCount is at least one for every count here, including zero and negative ones.
        EXPECT_GE(strip::columnCount(c.imageCategories), 1);
    }
}

struct RowCase {
    bool hasDownImage;
    bool down;
    bool checked;
    strip::Row row;
};

TEST(StripCell, RowFollowsTheButtonState)
{
    // With a pressed picture, down beats checked. Without one, down falls back to the on row
    // whether or not the button is checked.
    const RowCase cases[] = {
        {true, false, false, strip::OffRow},
        {true, false, true, strip::OnRow},
        {true, true, false, strip::PressedRow},
        {true, true, true, strip::PressedRow},
        {false, false, false, strip::OffRow},
        {false, false, true, strip::OnRow},
        {false, true, false, strip::OnRow}, // no pressed picture: down shows on
        {false, true, true, strip::OnRow},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "down image " << c.hasDownImage << " down " << c.down << " checked "
                                        << c.checked);
        EXPECT_EQ(strip::buttonRow(c.hasDownImage, c.down, c.checked), c.row);
    }
    // Three rows when a pressed picture exists, two otherwise.
    EXPECT_EQ(strip::rowCount(true), 3);
    EXPECT_EQ(strip::rowCount(false), 2);
}

struct PlaceCase {
    Qt::Alignment alignment;
    QPoint topLeft;
};

TEST(StripCell, AlignmentPlacesTheCell)
{
    // A 10×6 cell in a 30×20 widget: 20 spare across, 14 down.
    const PlaceCase cases[] = {
        {Qt::AlignCenter, {10, 7}},
        {Qt::AlignLeft | Qt::AlignTop, {0, 0}},
        {Qt::AlignRight | Qt::AlignBottom, {20, 14}},
        {Qt::AlignLeft, {0, 7}},
        {Qt::AlignBottom, {10, 14}},
        {Qt::AlignRight | Qt::AlignVCenter, {20, 7}},
        {Qt::Alignment(), {10, 7}},
    };
    // Centring halves the spare space, 20/2 = 10 across and 14/2 = 7 down. An empty alignment
    // behaves like AlignCenter on both axes.
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << int(c.alignment));
        EXPECT_EQ(strip::placeCell(QSize(30, 20), QSize(10, 6), c.alignment), c.topLeft);
    }
}

TEST(StripCell, CellRectangles)
{
    // A 40×30 strip of 4 columns and 3 rows has 10×10 cells, so column 2, row 1 starts at (20,
    // 10).
    EXPECT_EQ(strip::cellRect(QSize(40, 30), 4, 3, 2, 1), QRect(20, 10, 10, 10));
    // Column 4 here, and row 3 below, are each one past the last, which gives empty rectangles.
    EXPECT_TRUE(strip::cellRect(QSize(40, 30), 4, 3, 4, 0).isEmpty());
    EXPECT_TRUE(strip::cellRect(QSize(40, 30), 4, 3, 0, 3).isEmpty());
    EXPECT_TRUE(strip::cellRect(QSize(2, 30), 4, 3, 0, 0).isEmpty()) << "a strip narrower than its columns";
}

// A strip drawn at twice the density is cut by its logical size: the cell
// shown is the same one, at the same place and size.
TEST(StripCell, HighDensityStripIsCutByLogicalSize)
{
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        // A strip of 3 columns and 2 rows with 8×6 logical cells, made at the given density.
        const QPixmap picture = makeStrip(3, 2, QSize(8, 6), ratio);
        QImage target(20, 10, QImage::Format_ARGB32);
        target.fill(Qt::black);
        {
            QPainter painter(&target);
            // Cell column 2, row 1 aligned right and top in a 20×10 target should cover x 12..19
            // and y 0..5 at both ratios.
            strip::drawCell(painter, picture, 3, 2, 2, 1, target.size(), Qt::AlignRight | Qt::AlignTop);
        }
        EXPECT_EQ(target.pixelColor(12, 0), cellColour(2, 1));
        EXPECT_EQ(target.pixelColor(19, 5), cellColour(2, 1));
        // Pixels just left of the cell and just below it keep the black fill.
        EXPECT_EQ(target.pixelColor(11, 0), QColor(Qt::black));
        EXPECT_EQ(target.pixelColor(19, 6), QColor(Qt::black));
    }
}

} // namespace
