// Every skin strip, all rows and categories, at pixel ratios 1 and 2.
#include "editor/widgets/gallery/Gallery.h"
#include "editor/widgets/skin/Skin.h"

namespace {

void addSkinShots(Gallery& gallery, qreal dpr)
{
    for (const QString& name : Skin::names()) {
        const QPixmap strip = Skin::pixmap(name, dpr);
        gallery.addShot(QStringLiteral("skin-%1-x%2").arg(name).arg(dpr), strip.toImage());
    }
}

const GallerySection skinSection("Skin, pixel ratio 1", [](Gallery& g) { addSkinShots(g, 1); });
const GallerySection skinHiDpiSection("Skin, pixel ratio 2", [](Gallery& g) { addSkinShots(g, 2); });

} // namespace
