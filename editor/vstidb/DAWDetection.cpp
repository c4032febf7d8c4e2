/*
 * Builds a fixed table of host editions and checks the file system to decide which of them are
 * installed. An edition counts when its application folder is a searchable directory and a 32-bit
 * or 64-bit plug-in settings file for its suffix is readable under <configHome>/<application>.
 * Detection walks the table in order into a map keyed by display name, then adds the Linux entry
 * when any of its folders is a directory. The folder queries read the map's application name and
 * 32-bit file name back to build the search lists.
 */
#include "editor/vstidb/DAWDetection.h"

#include <QFileInfo>

namespace vstidb {

namespace {

// The host versions this program knows, newest first. Editions of one
// version share the application, so the lists of one host's editions line up.
const char* const SolvangVersions[] = {"8", "7", "6.5", "6", "5.5", "5", "4", "3", "2"};
const char* const CantorVersions[] = {"8", "7.5", "7", "6.5", "6", "5.5", "5"};
// The full edition was sold as "Pro" from this many of the newest versions on.
constexpr int CantorProVersions = 4;
const char* const CantorElementsVersions[] = {"8", "7", "6.5", "6"};

QList<DAWEdition> buildTable()
{
    QList<DAWEdition> table;
    for (const char* version : SolvangVersions)
        table.append({QStringLiteral("Solvang ") + QLatin1String(version), QString(), QStringLiteral("Solvang")});
    // Counts the rows already added so only the first CantorProVersions get a "Pro" display name:
    // "8", "7.5", "7" and "6.5" (newer 0 to 3). "6" reaches newer 4, keeps an empty display name
    // and is listed as its application name, "Cantor 6".
    int newer = 0;
    for (const char* version : CantorVersions) {
        const QString v = QLatin1String(version);
        table.append({QStringLiteral("Cantor ") + v,
                      newer++ < CantorProVersions ? QStringLiteral("Cantor Pro ") + v : QString(),
                      QStringLiteral("Cantor")});
    }
    // The Artist rows reuse the full edition's application for every version and differ only in
    // display name and settings suffix.
    for (const char* version : CantorVersions) {
        const QString v = QLatin1String(version);
        table.append({QStringLiteral("Cantor ") + v, QStringLiteral("Cantor Artist ") + v,
                      QStringLiteral("Cantor Artist")});
    }
    // Elements and AI share one application per version and are told apart only by their suffix.
    for (const char* version : CantorElementsVersions) {
        const QString v = QLatin1String(version);
        table.append({QStringLiteral("Cantor LE AI Elements ") + v, QStringLiteral("Cantor Elements ") + v,
                      QStringLiteral("Cantor Elements")});
    }
    for (const char* version : CantorElementsVersions) {
        const QString v = QLatin1String(version);
        table.append({QStringLiteral("Cantor LE AI Elements ") + v, QStringLiteral("Cantor AI ") + v,
                      QStringLiteral("Cantor AI")});
    }
    return table;
}

QString applicationFolder(const VSTiHostEnvironment& env, const QString& applicationName)
{
    return QDir(env.applicationsRoot).filePath(applicationName);
}

// A folder or a device of the settings file's name is not a settings file.
bool isReadableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

// Editions sharing an application keep their own pair of files, told apart
// by the suffix; the 64-bit host writes the second.
QString settingsFileName(const QString& settingsSuffix, bool sixtyFourBit)
{
    // Worked example: suffix "Cantor Artist" with sixtyFourBit gives "Vst2xPlugins Cantor Artist
    // (x86_64).xml", and an empty suffix gives "Vst2xPlugins.xml".
    QString name = QStringLiteral("Vst2xPlugins");
    if (!settingsSuffix.isEmpty())
        name += QLatin1Char(' ') + settingsSuffix;
    if (sixtyFourBit)
        name += QStringLiteral(" (x86_64)");
    return name + QStringLiteral(".xml");
}

bool anyFolderExists(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (QFileInfo(folder).isDir())
            return true;
    }
    return false;
}

} // namespace

const QList<DAWEdition>& dawEditionTable()
{
    // A function-local static, so the table is built once, on the first call, and every caller
    // shares the same list.
    static const QList<DAWEdition> table = buildTable();
    return table;
}

void installDAWJudgment(const VSTiHostEnvironment& env, InstalledEditions* editions, const QString& applicationName,
                        const QString& displayName, const QString& settingsSuffix)
{
    // Without a name the "application" would be the applications folder
    // itself and the settings folder the whole configuration folder.
    if (!editions || applicationName.isEmpty())
        return;
    const QString display = displayName.isEmpty() ? applicationName : displayName;
    // For a directory, QFileInfo::isExecutable means the folder can be searched.
    const QFileInfo application(applicationFolder(env, applicationName));
    if (!application.isDir() || !application.isExecutable())
        return;
    const QDir settingsFolder = getDAWSettingFolder(env, applicationName);
    const QString name32 = settingsFileName(settingsSuffix, false);
    // The 64-bit file is checked only when the 32-bit one is not a readable file.
    if (isReadableFile(settingsFolder.filePath(name32)) ||
        isReadableFile(settingsFolder.filePath(settingsFileName(settingsSuffix, true))))
        editions->insert(display, {applicationName, name32});
}

InstalledEditions detectInstalledEditions(const VSTiHostEnvironment& env)
{
    InstalledEditions editions;
    for (const DAWEdition& row : dawEditionTable())
        installDAWJudgment(env, &editions, row.applicationName, row.displayName, row.settingsSuffix);
    // Added after the table rows, so its entry would replace a table row with the same display
    // name.
    if (anyFolderExists(env.linuxVST2Folders) || anyFolderExists(env.linuxVST3Folders))
        editions.insert(linuxEditionName(), {QString(), QString()});
    return editions;
}

QDir getDAWSettingFolder(const VSTiHostEnvironment& env, const QString& applicationName)
{
    return QDir(QDir(env.configHome).filePath(applicationName));
}

QStringList getVSTi2Folder(const VSTiHostEnvironment& env, const InstalledEditions& editions,
                           const QString& displayName)
{
    if (displayName.isEmpty() || !editions.contains(displayName))
        return {};
    if (displayName == linuxEditionName())
        return env.linuxVST2Folders;
    const auto [applicationName, settingsName] = editions.value(displayName);
    QStringList folders{applicationFolder(env, applicationName) + QStringLiteral("/vst")};
    // An entry with no settings name gets only the application's "vst" folder.
    if (settingsName.isEmpty())
        return folders;
    const QFileInfo settings(getDAWSettingFolder(env, applicationName).filePath(settingsName));
    if (isReadableFile(settings.filePath()))
        analyzeXmlToFindVST2Folders(settings.absoluteFilePath(), &folders);
    // Rebuilds the 64-bit name from the stored 32-bit one. For example, "Vst2xPlugins Cantor.xml"
    // splits into base "Vst2xPlugins Cantor" and suffix "xml", which gives "Vst2xPlugins Cantor
    // (x86_64).xml", the same name settingsFileName produces. It is tried even when the 32-bit
    // file was unreadable.
    const QString settings64 = settings.absolutePath() + QLatin1Char('/') + settings.completeBaseName() +
                               QStringLiteral(" (x86_64).") + settings.suffix();
    if (isReadableFile(settings64))
        analyzeXmlToFindVST2Folders(settings64, &folders);
    return folders;
}

QStringList getVSTi3Folder(const VSTiHostEnvironment& env, const InstalledEditions& editions,
                           const QString& displayName)
{
    if (displayName.isEmpty() || !editions.contains(displayName))
        return {};
    if (displayName == linuxEditionName())
        return env.linuxVST3Folders;
    const QString applicationName = editions.value(displayName).first;
    // No folder here is checked for existence; the application's "vst3" folder always comes before
    // the system folders.
    return QStringList{applicationFolder(env, applicationName) + QStringLiteral("/vst3")} + env.systemVST3Folders;
}

} // namespace vstidb
