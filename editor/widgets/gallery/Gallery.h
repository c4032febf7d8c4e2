#pragma once
// The gallery: renders the skin, the style and the controls into pictures
// for review. Each shot is written as <name>.png; all of them together go
// into one captioned contact sheet, gallery.png.
//
// Sections are functions that add shots. A file adds its own section with a
// static registration:
//   static const GallerySection controls("Controls", &addControlShots);

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

class Gallery {
public:
    using SectionFunction = void (*)(Gallery&);

    explicit Gallery(QString outputDirectory);

    // A widget is shown off-screen, grabbed and hidden again.
    void addShot(const QString& name, QWidget* widget);
    void addShot(const QString& name, const QImage& image);

    // Runs every registered section in registration order.
    void runSections();
    // Writes the shots and the contact sheet; false (with a message) on
    // the first file that cannot be written.
    bool write(QString* error);

    const QStringList& shotNames() const { return m_names; }

    static void registerSection(const char* name, SectionFunction function);
    static QStringList sectionNames();

private:
    QImage contactSheet() const;

    QString m_dir;
    QString m_section;      // the section adding shots now
    QStringList m_names;
    QStringList m_sections; // per shot
    std::vector<QImage> m_images;
};

// Registers a section when its file's statics are initialised.
struct GallerySection {
    GallerySection(const char* name, Gallery::SectionFunction function) { Gallery::registerSection(name, function); }
};
