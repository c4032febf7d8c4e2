// The skin's font names resolve to the installed DejaVu families.
#include "editor/widgets/skin/Skin.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include "Environment.h"

namespace {

TEST(SkinFonts, SkinFamiliesResolveToDejaVu)
{
    const QStringList families = QFontDatabase::families();
    // A missing DejaVu Sans blocks the whole test, because every expected family below is a DejaVu
    // one.
    ZENO_REQUIRE_ENVIRONMENT(families.contains(QStringLiteral("DejaVu Sans")), "fonts-dejavu-core");
    const bool condensed = families.contains(QStringLiteral("DejaVu Sans Condensed"));
    Skin::installFonts();
    Skin::installFonts(); // twice is harmless
    struct Case {
        const char* family;
        const char* expected;
    };
    // The condensed face is optional here. The two narrow names expect it only when it is
    // installed, and otherwise expect plain DejaVu Sans.
    const char* narrow = condensed ? "DejaVu Sans Condensed" : "DejaVu Sans";
    for (const Case& c : {Case{"Velmor EBM 8", narrow}, Case{"Velmor EBM 10", narrow},
                          Case{"Velmor EBM8 Expanded", "DejaVu Sans"}}) {
        SCOPED_TRACE(c.family);
        QFont font{QString::fromLatin1(c.family)};
        // A pixel size keeps the match the same whatever the screen's dots per inch.
        font.setPixelSize(11);
        // QFontInfo reports the family actually matched rather than the name asked for, so this
        // checks the substitution that installFonts set up.
        EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(c.expected));
    }
}

TEST(SkinFonts, NarrowPanelFontMeasuresNarrowerThanTheExpandedOne)
{
    const QStringList families = QFontDatabase::families();
    ZENO_REQUIRE_ENVIRONMENT(families.contains(QStringLiteral("DejaVu Sans Condensed")), "fonts-dejavu-extra");
    Skin::installFonts();
    QFont narrow(QStringLiteral("Velmor EBM 8"));
    QFont wide(QStringLiteral("Velmor EBM8 Expanded"));
    narrow.setPixelSize(11);
    wide.setPixelSize(11);
    const QString text = QStringLiteral("Template No:01");
    // Both fonts use the same pixel size and text, so only the family's width can differ. With the
    // condensed face required above, the narrow name must give a smaller advance.
    EXPECT_LT(QFontMetrics(narrow).horizontalAdvance(text), QFontMetrics(wide).horizontalAdvance(text));
}

} // namespace
