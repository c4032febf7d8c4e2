// Turns the manual's HTML into the PDF that Help > Manual opens. Run at build
// time: manual-pdf <input.html> <output.pdf>. Pages are A4 with numbered
// footers; section headings start new pages.

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // A build machine has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <manual.html> <output.pdf>\n", argv[0]);
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString html = QString::fromUtf8(input.readAll());

    const QString outPath = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(QFileInfo(outPath).absolutePath());
    // Written beside the target and renamed at the end, so that an
    // interrupted run never leaves a truncated manual that looks up to date.
    const QString partial = outPath + QStringLiteral(".part");
    {
        QPdfWriter writer(partial);
        writer.setTitle(QStringLiteral("ZenoA/ZenoB Remote Editor - User manual"));
        writer.setCreator(QStringLiteral("ZenoA/ZenoB Remote Editor"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(10, 12, 10, 10), QPageLayout::Millimeter));
        QTextDocument document;
        document.setHtml(html);
        document.print(&writer);
    }
    QFile::remove(outPath);
    if (QFileInfo(partial).size() == 0 || !QFile::rename(partial, outPath)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        QFile::remove(partial);
        return 1;
    }
    return 0;
}
