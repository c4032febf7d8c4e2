// The desktop integration files: the menu entry passes the freedesktop
// validator, the bank file type is read by the shared MIME database's own
// tool, the icon renders, and an installation puts them (and the resources
// with the manual) where the desktop and the editor look.
#include "editor/app/EditorConstants.h"
#include "editor/app/EditorFolders.h"
#include "tests/support/Environment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>

namespace {

// The MIME type that both the menu entry and the MIME package file must name.
const QString kBankType = QStringLiteral("application/x-velmor-zeno-remote-bank");

// Path of a file in the desktop source folder whose location is built into the test.
QString source(const char* name)
{
    return QString::fromUtf8(ZENO_DESKTOP_SOURCE_DIR) + QLatin1Char('/') + QString::fromUtf8(name);
}

// True when the program is found on PATH.
bool haveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromUtf8(name)).isEmpty();
}

// exitCode stays -1 when the tool did not finish or did not exit normally.
struct ToolRun {
    int exitCode = -1;
    QString output; // standard output and error together
};

// Runs the program and waits up to 120 s. On timeout it kills the process and waits once more, so
// the process is reaped before the QProcess goes away.
ToolRun run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("did not finish");
        return result;
    }
    // A crash reports -1 rather than whatever exit code Qt holds.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// The [Desktop Entry] group's keys.
std::map<QString, QString> desktopEntry(const QString& path)
{
    // A key that appears twice keeps its last value.
    std::map<QString, QString> keys;
    QFile file(path);
    // An unreadable file gives an empty map, so every key lookup below yields an empty string and
    // the checks fail.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Every group header switches the state, so only lines inside [Desktop Entry] are
        // collected. The key is the text before the first '=' and the value is all the rest:
        // "a=b=c" gives key a and value b=c.
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QStringLiteral("[Desktop Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')))
            keys[line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1);
    }
    return keys;
}

// Needs desktop-file-validate on PATH; the package name goes into the environment message.
void expectValidDesktopEntry(const QString& path)
{
    ZENO_REQUIRE_ENVIRONMENT(haveTool("desktop-file-validate"), "desktop-file-validate (Debian package desktop-file-utils)");
    const ToolRun check = run(QStringLiteral("desktop-file-validate"), {path});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    // The validator can exit with 0 while still printing hints, so its output must also be empty.
    EXPECT_TRUE(check.output.trimmed().isEmpty()) << "no errors, warnings or hints: " << check.output.toStdString();
}

// Exec must pass one file with %f. The icon file must exist. MimeType must list the bank type, and
// Categories must include Audio, Midi and AudioVideo.
TEST(DesktopIntegration, MenuEntryIsValidAndOpensBankFiles)
{
    expectValidDesktopEntry(source("ZenoRemoteEditor.desktop"));
    auto keys = desktopEntry(source("ZenoRemoteEditor.desktop"));
    EXPECT_EQ(keys[QStringLiteral("Exec")], QStringLiteral("ZenoRemoteEditor %f"));
    EXPECT_EQ(keys[QStringLiteral("Type")], QStringLiteral("Application"));
    EXPECT_EQ(keys[QStringLiteral("Icon")], QStringLiteral("ZenoRemoteEditor"));
    EXPECT_TRUE(QFile::exists(source("ZenoRemoteEditor.svg"))) << "the icon the entry names";
    EXPECT_TRUE(keys[QStringLiteral("MimeType")].split(QLatin1Char(';')).contains(kBankType));
    // SkipEmptyParts drops the empty item after the trailing semicolon.
    const QStringList categories = keys[QStringLiteral("Categories")].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const char* category : {"Audio", "Midi", "AudioVideo"})
        EXPECT_TRUE(categories.contains(QString::fromLatin1(category))) << category;
}

TEST(DesktopIntegration, BankFileTypeMatchesX5RInAnyCase)
{
    // As written: our type, its glob, not case-sensitive.
    QFile xml(source("zeno-remote-editor.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&xml);
    QString type;
    QString glob;
    QString caseSensitive;
    // Only start elements are looked at. If there were several glob elements, the last one's
    // values would be kept.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QStringLiteral("mime-type"))
            type = reader.attributes().value(QStringLiteral("type")).toString();
        if (reader.name() == QStringLiteral("glob")) {
            glob = reader.attributes().value(QStringLiteral("pattern")).toString();
            caseSensitive = reader.attributes().value(QStringLiteral("case-sensitive")).toString();
        }
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(type, kBankType);
    EXPECT_EQ(glob, QStringLiteral("*.x5r"));
    EXPECT_EQ(caseSensitive, QStringLiteral("false"));

    // As the desktop reads it: the database tool compiles the file and lists
    // the glob without the case-sensitive flag.
    ZENO_REQUIRE_ENVIRONMENT(haveTool("update-mime-database"), "update-mime-database (Debian package shared-mime-info)");
    // The package is copied into a temporary mime/packages tree, so the tool compiles only this
    // file and never touches the system database.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mime/packages")));
    ASSERT_TRUE(QFile::copy(source("zeno-remote-editor.xml"), dir.path() + QStringLiteral("/mime/packages/zeno.xml")));
    const ToolRun update = run(QStringLiteral("update-mime-database"), {dir.path() + QStringLiteral("/mime")});
    ASSERT_EQ(update.exitCode, 0) << update.output.toStdString();
    // Each line of globs2 reads weight:type:pattern, optionally followed by flags. A cs flag would
    // mark the pattern as case-sensitive.
    QFile globs(dir.path() + QStringLiteral("/mime/globs2"));
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(globs.readAll()).split(QLatin1Char('\n'));
    QStringList ours;
    for (const QString& line : lines)
        if (line.contains(kBankType))
            ours << line;
    // Exactly one line must belong to the bank type.
    ASSERT_EQ(ours.size(), 1) << ours.join(QLatin1Char('|')).toStdString();
    const QStringList fields = ours.first().split(QLatin1Char(':'));
    ASSERT_GE(fields.size(), 3);
    EXPECT_EQ(fields.at(2), QStringLiteral("*.x5r"));
    EXPECT_FALSE(fields.mid(3).join(QLatin1Char(',')).contains(QStringLiteral("cs"))) << "matched in any case";
}

// Renders the 128×128 view box into 64×64 pixels. Only pixels with alpha of at least 250 are
// counted, so the anti-aliased edges are left out, and each counted pixel is classed as green,
// dark or light grey.
TEST(DesktopIntegration, IconRendersAsADarkKeyboardWithGreenLights)
{
    QSvgRenderer svg(source("ZenoRemoteEditor.svg"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 128, 128));
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        svg.render(&painter);
    }
    int opaque = 0;
    int green = 0;
    int dark = 0;
    int light = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 250)
                continue;
            ++opaque;
            green += c.green() > 150 && c.red() < 90 && c.blue() < 90;
            dark += c.lightness() < 70;
            light += c.lightness() > 190 && c.saturation() < 30;
        }
    }
    // all is 4096. The thresholds are therefore more than 2048 opaque, more than 819 dark and more
    // than 409 light pixels, plus at least 21 green ones.
    const int all = image.width() * image.height();
    EXPECT_GT(opaque, all / 2) << "the keyboard fills most of the icon";
    EXPECT_GT(dark, all / 5) << "the dark body";
    EXPECT_GT(light, all / 10) << "the white keys";
    EXPECT_GT(green, 20) << "the lit display";
}

// Installs the desktop files and the resources (the manual among them) of
// this build into a fresh prefix, as a package build would.
TEST(DesktopIntegration, InstallPutsTheFilesWhereTheDesktopAndTheEditorLook)
{
    // Runs cmake --install on this build, once for each component, into an empty prefix.
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    for (const char* component : {"desktop", "resources"}) {
        const ToolRun install = run(QString::fromUtf8(ZENO_CMAKE_COMMAND),
                                {QStringLiteral("--install"), QString::fromUtf8(ZENO_BUILD_DIR),
                                 QStringLiteral("--prefix"), prefix.path(), QStringLiteral("--component"),
                                 QString::fromLatin1(component)});
        ASSERT_EQ(install.exitCode, 0) << component << ": " << install.output.toStdString();
    }
    const QString share = prefix.path() + QLatin1Char('/') + QString::fromUtf8(ZENO_INSTALL_DATADIR);
    // Each installed file must be byte for byte the same as its source.
    const std::pair<QString, const char*> placed[] = {
        {share + QStringLiteral("/applications/ZenoRemoteEditor.desktop"), "ZenoRemoteEditor.desktop"},
        {share + QStringLiteral("/mime/packages/zeno-remote-editor.xml"), "zeno-remote-editor.xml"},
        {share + QStringLiteral("/icons/hicolor/scalable/apps/ZenoRemoteEditor.svg"), "ZenoRemoteEditor.svg"},
    };
    for (const auto& [installed, name] : placed) {
        QFile got(installed);
        QFile want(source(name));
        ASSERT_TRUE(got.open(QIODevice::ReadOnly)) << installed.toStdString();
        ASSERT_TRUE(want.open(QIODevice::ReadOnly));
        EXPECT_EQ(got.readAll(), want.readAll()) << name;
    }
    expectValidDesktopEntry(share + QStringLiteral("/applications/ZenoRemoteEditor.desktop"));
    // Installed onto a prefix, the prefix's MIME database knows bank files.
    if (haveTool("update-mime-database")) {
        QFile globs(share + QStringLiteral("/mime/globs2"));
        ASSERT_TRUE(globs.open(QIODevice::ReadOnly | QIODevice::Text)) << "the MIME database was compiled";
        EXPECT_TRUE(QString::fromUtf8(globs.readAll()).contains(kBankType + QStringLiteral(":*.x5r")));
    }

    // The resource folder must carry InstalledDataFolderName and hold the preset bank.
    const QDir resources(prefix.path() + QLatin1Char('/') + QString::fromUtf8(ZENO_RESOURCE_INSTALL_DIR));
    EXPECT_EQ(resources.dirName(), QString::fromLatin1(InstalledDataFolderName));
    EXPECT_TRUE(resources.exists(QStringLiteral("BankPreset1.X5R")));
    // The manual is looked up under the English subfolder, as Help does.
    const QUrl manual = searchFileURL("English", resources, QString::fromLatin1(HelpFileName));
    ASSERT_TRUE(manual.isLocalFile()) << "Help finds the installed manual";
    EXPECT_TRUE(manual.toLocalFile().startsWith(resources.absolutePath() + QStringLiteral("/English/")));
    QFile pdf(manual.toLocalFile());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The first five bytes must be the PDF signature.
    EXPECT_EQ(pdf.read(5), QByteArray("%PDF-"));
}

} // namespace
