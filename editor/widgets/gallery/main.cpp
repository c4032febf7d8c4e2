// zeno-skin-gallery OUTDIR: renders the skin, the style and the controls
// off-screen into OUTDIR (one picture per shot and gallery.png).
#include "editor/widgets/RemoteEditorStyle.h"
#include "editor/widgets/gallery/Gallery.h"
#include "editor/widgets/skin/Skin.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>

namespace {

// Exit codes: 0 written, 1 a picture could not be written, 2 bad usage or
// an output folder that cannot be made or written.
bool writableFolder(const QString& path, QString* why)
{
    // A folder named for the pictures is made, with its parents: that is
    // what the caller asked for.
    if (!QFileInfo::exists(path) && !QDir().mkpath(path)) {
        *why = QStringLiteral("cannot be created");
        return false;
    }
    if (!QFileInfo(path).isDir()) {
        *why = QStringLiteral("is not a folder");
        return false;
    }
    // Permission bits do not tell the whole story (read-only mounts, ACLs):
    // try to make a file.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".gallery-XXXXXX")));
    if (!probe.open()) {
        *why = QStringLiteral("is not writable");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: zeno-skin-gallery OUTDIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QString why;
    if (!writableFolder(outDir, &why)) {
        std::fprintf(stderr, "zeno-skin-gallery: output folder %s %s\n", qPrintable(outDir), qPrintable(why));
        return 2;
    }

    Skin::installFonts();
    QApplication::setStyle(new RemoteEditorStyle);

    Gallery gallery(outDir);
    gallery.runSections();
    QString error;
    if (!gallery.write(&error)) {
        std::fprintf(stderr, "zeno-skin-gallery: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld pictures and gallery.png written to %s\n", static_cast<long long>(gallery.shotNames().size()),
                qPrintable(outDir));
    return 0;
}
