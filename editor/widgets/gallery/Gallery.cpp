/*
 * Collects named screenshots grouped by section and writes each one as a PNG, plus one contact
 * sheet. Sections add a name and function to a process-wide list, and runSections calls each in
 * order with m_section set. Each addShot then records that section alongside the name and image in
 * three parallel lists. write saves every image under its name, then saves the layout from
 * contactSheet as gallery.png, stopping at the first file that cannot be saved.
 */
#include "editor/widgets/gallery/Gallery.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

struct Section {
    const char* name;
    Gallery::SectionFunction function;
};

std::vector<Section>& sections()
{
    // A function-local static is built on first use, so registrations made by static objects in
    // other files work whatever order those files initialise in.
    static std::vector<Section> list;
    return list;
}

constexpr int SheetWidth = 1900;
constexpr int Gap = 14;
// Larger shots are shown reduced on the sheet; their own files keep every pixel.
constexpr int MaxOnSheet = 470;

// Example: a 940x300 shot becomes 470x150 on the sheet, while a 300x200 shot keeps its size.
QSize sheetSize(const QImage& image)
{
    const QSize pixels = image.size();
    if (pixels.width() <= MaxOnSheet && pixels.height() <= MaxOnSheet)
        return pixels;
    return pixels.scaled(MaxOnSheet, MaxOnSheet, Qt::KeepAspectRatio);
}

QFont captionFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

} // namespace

Gallery::Gallery(QString outputDirectory)
    : m_dir(std::move(outputDirectory))
{
}

void Gallery::addShot(const QString& name, QWidget* widget)
{
    if (!widget)
        return;
    // A hidden widget is shown with WA_DontShowOnScreen so it can be grabbed without appearing,
    // then hidden again; a visible widget is grabbed as it stands.
    const bool wasVisible = widget->isVisible();
    if (!wasVisible) {
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        widget->show();
    }
    addShot(name, widget->grab().toImage());
    if (!wasVisible)
        widget->hide();
}

void Gallery::addShot(const QString& name, const QImage& image)
{
    // The three lists stay the same length and in step: index i holds the name, section and image
    // of shot i.
    m_names << name;
    m_sections << m_section;
    m_images.push_back(image);
}

void Gallery::registerSection(const char* name, SectionFunction function)
{
    // A null function is dropped; a name registered twice is kept twice and runs twice.
    if (function)
        sections().push_back({name, function});
}

QStringList Gallery::sectionNames()
{
    QStringList list;
    for (const Section& s : sections())
        list << QString::fromUtf8(s.name);
    return list;
}

void Gallery::runSections()
{
    for (const Section& s : sections()) {
        // Shots taken outside runSections get an empty section and no heading on the sheet.
        m_section = QString::fromUtf8(s.name);
        s.function(*this);
    }
    m_section.clear();
}

bool Gallery::write(QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const QFileInfo dir(m_dir);
    // The folder is not created; it must already exist.
    if (!dir.isDir())
        return fail(QStringLiteral("output folder %1 does not exist").arg(m_dir));
    for (size_t i = 0; i < m_images.size(); ++i) {
        const QString path = QDir(m_dir).filePath(m_names[static_cast<qsizetype>(i)] + QStringLiteral(".png"));
        // A null image counts as a failure, and files written before it remain; a repeated shot
        // name overwrites the earlier file.
        if (m_images[i].isNull() || !m_images[i].save(path, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(path));
    }
    const QString sheetPath = QDir(m_dir).filePath(QStringLiteral("gallery.png"));
    // The sheet is written last, after every single shot.
    if (!contactSheet().save(sheetPath, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(sheetPath));
    return true;
}

QImage Gallery::contactSheet() const
{
    // Shelf layout: shots left to right at their pixel size, a caption under
    // each, a new shelf when the width is used up, and a heading wherever a
    // new section begins.
    const QFont font = captionFont();
    const QFontMetrics metrics(font);
    // With a font whose height is 15, each caption band is 19 pixels.
    const int captionHeight = metrics.height() + 4;
    QFont headingFont = font;
    headingFont.setPixelSize(18);
    headingFont.setBold(true);
    const int headingHeight = QFontMetrics(headingFont).height() + 8;
    struct Place {
        QPoint at;
        QSize size;
    };
    struct Heading {
        int y;
        QString text;
    };
    std::vector<Place> places;
    std::vector<Heading> headings;
    int x = Gap, y = Gap, shelf = 0, width = 0;
    for (size_t i = 0; i < m_images.size(); ++i) {
        const QSize pixels = sheetSize(m_images[i]);
        // A column is as wide as the shot or as its caption with the reduced suffix, whichever is
        // wider, so captions never run into the next shot even when no suffix is drawn.
        const QString longest = m_names[static_cast<qsizetype>(i)] + QStringLiteral(" (reduced)");
        const int w = std::max(pixels.width(), metrics.horizontalAdvance(longest));
        const QString& section = m_sections[static_cast<qsizetype>(i)];
        const bool newSection = i == 0 || section != m_sections[static_cast<qsizetype>(i) - 1];
        // A new shelf starts at each section change, or when this shot would pass SheetWidth,
        // unless it is already first on its shelf (x == Gap), so an over-wide shot still gets a
        // shelf of its own.
        if (newSection || (x > Gap && x + w > SheetWidth)) {
            // Moves down past the tallest shot of the finished shelf, its caption band and a gap.
            if (i > 0)
                y += shelf + captionHeight + Gap;
            x = Gap;
            shelf = 0;
        }
        if (newSection && !section.isEmpty()) {
            headings.push_back({y, section});
            y += headingHeight;
        }
        places.push_back({QPoint(x, y), pixels});
        x += w + Gap;
        shelf = std::max(shelf, pixels.height());
        // The width ends up as the right edge of the widest shelf, including its trailing gap.
        width = std::max(width, x);
    }
    const int height = y + shelf + captionHeight + Gap;
    // A minimum of 200x60 keeps an empty gallery a valid image.
    QImage sheet(std::max(width, 200), std::max(height, 60), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(48, 48, 52));
    QPainter p(&sheet);
    p.setFont(headingFont);
    p.setPen(QColor(0, 204, 0));
    for (const Heading& h : headings) {
        p.drawText(QRect(Gap, h.y, SheetWidth, headingHeight), Qt::AlignLeft | Qt::AlignVCenter, h.text);
        p.fillRect(QRect(Gap, h.y + headingHeight - 3, std::max(width, 200) - 2 * Gap, 1), QColor(0, 204, 0));
    }
    p.setFont(font);
    for (size_t i = 0; i < m_images.size(); ++i) {
        const QRect area(places[i].at, places[i].size);
        // A checkerboard shows which parts of a picture are transparent.
        for (int cy = area.top(); cy < area.bottom(); cy += 6) {
            for (int cx = area.left(); cx < area.right(); cx += 6) {
                // 6-pixel squares alternate by the sum of their column and row indices within the
                // area.
                const bool dark = ((cx - area.left()) / 6 + (cy - area.top()) / 6) % 2;
                p.fillRect(QRect(cx, cy, 6, 6).intersected(area), dark ? QColor(90, 90, 96) : QColor(120, 120, 126));
            }
        }
        QImage image = m_images[i];
        // Ratio 1 draws the image at its pixel size, matching the place computed from that size.
        image.setDevicePixelRatio(1);
        if (image.size() != area.size())
            image = image.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(area.topLeft(), image);
        p.setPen(QColor(230, 230, 230));
        QString caption = m_names[static_cast<qsizetype>(i)];
        // The caption is marked when the drawn size differs from the shot's own pixels.
        if (area.size() != m_images[i].size())
            caption += QStringLiteral(" (reduced)");
        p.drawText(QRect(area.left(), area.bottom() + 3, SheetWidth, captionHeight), Qt::AlignLeft | Qt::AlignTop,
                   caption);
    }
    return sheet;
}
