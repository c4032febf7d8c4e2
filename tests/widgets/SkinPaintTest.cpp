// The drawn skin: sizes at each pixel ratio, states by pixel probes at named
// points, categories, the cache and unknown names.
#include "editor/widgets/skin/Skin.h"

#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class SkinPaintTest : public ::testing::Test {
protected:
    // No override files may change what these tests see.
    void SetUp() override { Skin::setOverrideDirectory(empty.path()); }
    void TearDown() override { Skin::resetOverrideDirectory(); }
    QTemporaryDir empty;
};

// The pixel at a logical point of a cell of a strip.
QColor probe(const QString& name, qreal dpr, int row, int category, QPointF logical)
{
    const QPixmap strip = Skin::pixmap(name, dpr);
    const QSize cell = Skin::cellSize(name);
    const QImage image = strip.toImage();
    const int x = static_cast<int>(std::floor((category * cell.width() + logical.x()) * dpr));
    const int y = static_cast<int>(std::floor((row * cell.height() + logical.y()) * dpr));
    return image.pixelColor(x, y);
}

bool isGreen(const QColor& c)
{
    return c.green() - std::max(c.red(), c.blue()) > 40;
}

TEST_F(SkinPaintTest, EveryStripHasLogicalSizeTimesRatioInPixels)
{
    ASSERT_FALSE(Skin::names().isEmpty());
    for (const QString& name : Skin::names()) {
        const skin::Entry* e = Skin::entry(name);
        ASSERT_NE(e, nullptr);
        const QSize logical(e->cell.width() * e->categories, e->cell.height() * e->rows);
        for (const qreal dpr : {1.0, 2.0, 1.5}) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 at %2").arg(name).arg(dpr)));
            const QPixmap p = Skin::pixmap(name, dpr);
            ASSERT_FALSE(p.isNull());
            EXPECT_EQ(p.devicePixelRatio(), dpr);
            EXPECT_EQ(p.size(), QSize(static_cast<int>(std::ceil(logical.width() * dpr)),
                                      static_cast<int>(std::ceil(logical.height() * dpr))));
            EXPECT_EQ(p.deviceIndependentSize().toSize(), logical);
        }
    }
}

TEST_F(SkinPaintTest, TableNamesAreUniqueAndShapesValid)
{
    QSet<QString> seen;
    for (const QString& name : Skin::names()) {
        SCOPED_TRACE(qPrintable(name));
        EXPECT_FALSE(seen.contains(name));
        seen.insert(name);
        const skin::Entry* e = Skin::entry(name);
        EXPECT_GE(e->rows, 1);
        EXPECT_LE(e->rows, 3);
        EXPECT_GE(e->categories, 1);
        EXPECT_LE(e->categories, skin::MaxCategories);
    }
    // The names the views and panels rely on.
    for (const char* required : {"window.background.large", "window.background.small", "button.close",
                                 "button.minimize", "button.staysOnTop", "button.windowSize", "lamp.online",
                                 "button.ok", "button.cancel", "button.yes", "button.no", "button.closePanel",
                                 "field.popup", "spin.templateNumber", "progress", "button.store",
                                 "scrollbar.arrow.up", "scrollbar.arrow.down"}) {
        EXPECT_TRUE(seen.contains(QString::fromLatin1(required))) << required;
    }
    EXPECT_EQ(Skin::entry(QStringLiteral("spin.templateNumber"))->rows, 3);
    EXPECT_EQ(Skin::entry(QStringLiteral("button.windowSize"))->categories, 2);
}

struct LitCase {
    const char* name;
    QPointF point; // logical, inside the cell
    int onRow;     // the row that shows the lit state
};

// Points chosen on a key's face away from its label, or on the glyph where
// the glyph is what lights up.
const LitCase litCases[] = {
    {"button.ok", {6, 9}, 1},
    {"button.store", {5, 7}, 1},
    {"button.close", {6.5, 5.5}, 1},     // the cross itself
    {"button.remote", {3.5, 3.5}, 1},    // the LED
    {"spin.templateNumber", {9.5, 5}, 1}, // the upper half while held
    {"spin.templateNumber", {9.5, 14}, 2}, // the lower half while held
    {"field.popup", {90, 0.5}, 1},       // the frame
    {"scrollbar.arrow.up", {5.5, 5.5}, 1},
    {"scrollbar.arrow.down", {5.5, 5.5}, 1},
};

TEST_F(SkinPaintTest, OnRowIsLitGreenWhereOffRowIsNot)
{
    for (const LitCase& c : litCases) {
        for (const qreal dpr : {1.0, 2.0}) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(c.name)).arg(dpr)));
            const QString name = QString::fromLatin1(c.name);
            const QColor off = probe(name, dpr, 0, 0, c.point);
            const QColor on = probe(name, dpr, c.onRow, 0, c.point);
            EXPECT_FALSE(isGreen(off)) << off.name().toStdString();
            EXPECT_TRUE(isGreen(on)) << on.name().toStdString();
        }
    }
}

// Mean lightness of one cell of a strip at ratio 1.
double meanLightness(const QString& name, int row)
{
    const QImage image = Skin::pixmap(name, 1).toImage();
    const QSize cell = Skin::cellSize(name);
    double sum = 0;
    for (int y = row * cell.height(); y < (row + 1) * cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            sum += QColor(image.pixel(x, y)).lightness();
    return sum / (cell.width() * cell.height());
}

TEST_F(SkinPaintTest, PressedRowIsSunkAndDarker)
{
    for (const char* n : {"button.ok", "button.cancel", "button.store", "button.library", "button.popup",
                          "button.close", "button.remote"}) {
        SCOPED_TRACE(n);
        const QString name = QString::fromLatin1(n);
        const double off = meanLightness(name, 0);
        const double on = meanLightness(name, 1);
        const double pressed = meanLightness(name, 2);
        EXPECT_LT(pressed, 0.85 * std::min(off, on)) << off << " " << on << " " << pressed;
        // Just under the top rim the raised face catches the light and the
        // sunk one is in shadow; red is the channel the green glow leaves.
        const QPointF rim(Skin::cellSize(name).width() / 2.0, 2.5);
        EXPECT_LT(probe(name, 1, 2, 0, rim).red() + 25, probe(name, 1, 0, 0, rim).red());
    }
}

// Bright glyph pixels in the upper and lower halves of a cell.
std::pair<int, int> inkByHalf(const QImage& image, QRect cell)
{
    int upper = 0, lower = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            if (QColor(image.pixel(x, y)).red() > 170)
                (y < cell.center().y() ? upper : lower) += 1;
        }
    }
    return {upper, lower};
}

TEST_F(SkinPaintTest, WindowSizeCategoriesPointOppositeWays)
{
    // Category 0 (shown while small) grows: a triangle pointing down, wide
    // at the top. Category 1 (shown while large) shrinks: pointing up.
    const qreal dpr = 4;
    const QImage image = Skin::pixmap(QStringLiteral("button.windowSize"), dpr).toImage();
    const QSize cell = Skin::cellSize(QStringLiteral("button.windowSize")) * dpr;
    const auto [grow_up, grow_down] = inkByHalf(image, QRect(QPoint(0, 0), cell));
    const auto [shrink_up, shrink_down] = inkByHalf(image, QRect(QPoint(cell.width(), 0), cell));
    EXPECT_GT(grow_up, grow_down);
    EXPECT_GT(shrink_down, shrink_up);
}

TEST_F(SkinPaintTest, DoubleRatioShowsTheSamePictureWithTwiceThePixels)
{
    // Flat areas look the same at both ratios.
    struct Point {
        const char* name;
        QPointF at;
    };
    for (const Point& p : {Point{"window.background.large", {235, 250}}, Point{"lamp.online", {4.5, 4.5}},
                           Point{"template.display", {170, 100}}, Point{"panel.setup", {221, 60}}}) {
        SCOPED_TRACE(p.name);
        const QColor one = probe(QString::fromLatin1(p.name), 1, 0, 0, p.at);
        const QColor two = probe(QString::fromLatin1(p.name), 2, 0, 0, p.at);
        EXPECT_NEAR(one.red(), two.red(), 14);
        EXPECT_NEAR(one.green(), two.green(), 14);
        EXPECT_NEAR(one.blue(), two.blue(), 14);
    }
}

TEST_F(SkinPaintTest, DarkPanelsAndPaleDisplay)
{
    // The window is a dark panel; the knob display is a pale LCD.
    const QColor panel = probe(QStringLiteral("window.background.large"), 1, 0, 0, {235, 250});
    EXPECT_LT(panel.lightness(), 60);
    const QColor lcd = probe(QStringLiteral("template.display"), 1, 0, 0, {170, 100});
    EXPECT_GT(lcd.lightness(), 170);
}

TEST_F(SkinPaintTest, GlowFadesToTransparentEdges)
{
    const QImage glow = Skin::pixmap(QStringLiteral("glow.store"), 1).toImage();
    EXPECT_EQ(qAlpha(glow.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(glow.pixel(glow.width() - 1, glow.height() - 1)), 0);
    const QColor middle = glow.pixelColor(glow.width() / 2, glow.height() / 2);
    EXPECT_GT(middle.alpha(), 150);
    EXPECT_TRUE(isGreen(middle));
}

TEST_F(SkinPaintTest, RepeatedRequestsComeFromTheCache)
{
    const QPixmap a = Skin::pixmap(QStringLiteral("button.ok"), 2);
    const QPixmap b = Skin::pixmap(QStringLiteral("button.ok"), 2);
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_NE(a.cacheKey(), Skin::pixmap(QStringLiteral("button.ok"), 1).cacheKey());
}

QStringList capturedWarnings;
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        capturedWarnings << message;
}

TEST_F(SkinPaintTest, UnknownNameGivesNullPictureAndOneWarning)
{
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    const QPixmap first = Skin::pixmap(QStringLiteral("button.nothing"), 1);
    const QPixmap second = Skin::pixmap(QStringLiteral("button.nothing"), 2);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    ASSERT_EQ(capturedWarnings.size(), 1);
    EXPECT_TRUE(capturedWarnings.first().contains(QLatin1String("button.nothing")));
    EXPECT_EQ(Skin::entry(QStringLiteral("button.nothing")), nullptr);
    EXPECT_TRUE(Skin::cellSize(QStringLiteral("button.nothing")).isEmpty());
}

TEST_F(SkinPaintTest, NonsenseRatioFallsBackToOne)
{
    for (const qreal dpr : {0.0, -2.0, std::nan("")}) {
        const QPixmap p = Skin::pixmap(QStringLiteral("lamp.online"), dpr);
        EXPECT_EQ(p.size(), QSize(9, 9));
        EXPECT_EQ(p.devicePixelRatio(), 1.0);
    }
}

} // namespace
