// The user manual as built: where Help > Manual looks for it, a real PDF of
// several pages, each chapter starting a page of its own, with the editor's
// own texts in it.
#include "editor/app/EditorConstants.h"
#include "editor/app/EditorFolders.h"
#include "tests/support/Environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString manualPath()
{
    return QString::fromUtf8(ZENO_MANUAL_PDF);
}

// The text of each page, as poppler reads it (pages end in form feeds).
QStringList pdfPages(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                             QStringLiteral("-")});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    QStringList pages;
    // Ligatures back to letters, line breaks inside headings and table cells
    // back to spaces.
    for (const QString& page : QString::fromUtf8(tool.readAllStandardOutput()).split(QChar('\f')))
        pages << page.normalized(QString::NormalizationForm_KC).simplified();
    if (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

TEST(Manual, HelpFindsTheBuiltManualInTheEnglishResources)
{
    const QUrl found = searchFileURL("English", QDir(QString::fromUtf8(ZENO_BUILD_RESOURCE_DIR)),
                                     QString::fromLatin1(HelpFileName));
    ASSERT_TRUE(found.isLocalFile()) << "the manual is not where Help looks for it";
    EXPECT_EQ(QFileInfo(found.toLocalFile()).canonicalFilePath(), QFileInfo(manualPath()).canonicalFilePath());
    EXPECT_EQ(QFileInfo(found.toLocalFile()).fileName(), QStringLiteral("ZenoA_ZenoB Remote Editor.pdf"));

    QFile pdf(manualPath());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(5), QByteArray("%PDF-"));
    EXPECT_FALSE(QFile::exists(manualPath() + QStringLiteral(".part"))) << "no half-written manual left";
}

TEST(Manual, EachChapterStartsAPageAndUsesTheEditorsTexts)
{
    const bool available = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    ZENO_REQUIRE_ENVIRONMENT(available, "pdftotext (Debian package poppler-utils)");
    const QStringList pages = pdfPages(manualPath());
    ASSERT_GE(pages.size(), 8) << "a cover and one page at least per chapter";

    const char* chapters[] = {
        "1. Getting started",
        "2. Synchronising with the keyboard",
        "3. Editing a template",
        "4. The library and the reset commands",
        "5. Bank files",
        "6. The plug-in database",
        "7. Troubleshooting the MIDI connection",
        "8. Keys and commands at a glance",
    };
    for (const char* chapter : chapters) {
        const QString title = QString::fromUtf8(chapter);
        const bool startsPage = std::any_of(pages.begin(), pages.end(),
                                            [&](const QString& page) { return page.startsWith(title); });
        EXPECT_TRUE(startsPage) << chapter;
    }
    const QString all = pages.join(QChar('\n'));
    // What the editor itself says and the keys it takes.
    for (const char* text : {"\" MIDI port is not found.\"", "Receiving", "Sending",
                             "The keyboard stopped answering.", "Reset to Original Data at Startup",
                             "Ctrl+O", "Not Assigned", "ZENO_MIDI_BACKEND"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
}

} // namespace
