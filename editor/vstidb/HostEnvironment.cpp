/*
 * Builds the editor's view of where plug-ins and the info tool live, from any given process
 * environment. `hostEnvironmentFrom` takes the home and configuration folders from HOME and
 * XDG_CONFIG_HOME, falling back when they are not absolute. It then builds the plug-in folder
 * lists from the path variables through `splitFolderList` and `foldersFromVariables`, and uses
 * fixed defaults when the variables name nothing usable.
 */
#include "editor/vstidb/HostEnvironment.h"

#include <QDir>

namespace vstidb {

namespace {

const QString ToolName = QStringLiteral("vif_zenoa_zenob");
// Used when ZENO_VIF_TIMEOUT_MS is unset, not a number or not positive: sixty seconds.
constexpr int DefaultToolTimeoutMs = 60000;

QString expandHome(const QString& piece, const QString& homeDir)
{
    // Only a bare "~" or a "~/" prefix is expanded; "~name" stays as written and is then dropped
    // as not absolute.
    if (piece == QLatin1String("~"))
        return homeDir;
    if (piece.startsWith(QLatin1String("~/")))
        return homeDir + piece.mid(1);
    return piece;
}

void appendOnce(QStringList* folders, const QString& folder)
{
    // Duplicates are found by cleaned path, but the first form written is the one kept, e.g.
    // "/usr/lib/vst/" after "/usr/lib/vst" is dropped.
    const QString cleaned = QDir::cleanPath(folder);
    for (const QString& known : *folders) {
        if (QDir::cleanPath(known) == cleaned)
            return;
    }
    folders->append(folder);
}

QStringList underHome(const QString& homeDir, std::initializer_list<const char*> userFolders,
                      std::initializer_list<const char*> systemFolders)
{
    QStringList folders;
    // User folders come before system folders in the defaults.
    for (const char* name : userFolders)
        folders.append(homeDir + QLatin1Char('/') + QLatin1String(name));
    for (const char* path : systemFolders)
        folders.append(QLatin1String(path));
    return folders;
}

// The variables win when they name at least one usable folder; a variable
// set to nothing usable is taken as not set rather than as "no folders".
QStringList foldersFromVariables(const QProcessEnvironment& environment, const QStringList& names,
                                 const QString& homeDir, const QStringList& defaults)
{
    QStringList folders;
    // Folders of earlier variables come first, e.g. VST_PATH's before LXVST_PATH's, and a folder
    // that both name appears once.
    for (const QString& name : names) {
        for (const QString& folder : splitFolderList(environment.value(name), homeDir))
            appendOnce(&folders, folder);
    }
    return folders.isEmpty() ? defaults : folders;
}

int toolTimeoutFrom(const QProcessEnvironment& environment)
{
    bool ok = false;
    // Surrounding blanks are allowed; "0", "-5" or "abc" give the default.
    const int value = environment.value(QStringLiteral("ZENO_VIF_TIMEOUT_MS")).trimmed().toInt(&ok);
    return ok && value > 0 ? value : DefaultToolTimeoutMs;
}

} // namespace

QStringList splitFolderList(const QString& value, const QString& homeDir)
{
    QStringList folders;
    for (const QString& piece : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString folder = expandHome(piece, homeDir);
        // A relative folder would be searched from wherever the editor was
        // started, which is never what the variable meant.
        if (!QDir::isAbsolutePath(folder))
            continue;
        appendOnce(&folders, folder);
    }
    return folders;
}

VSTiHostEnvironment hostEnvironmentFrom(const QProcessEnvironment& environment, const QString& resourcesDir)
{
    VSTiHostEnvironment env;
    QString home = environment.value(QStringLiteral("HOME"));
    // An empty or relative HOME falls back to Qt's home folder.
    if (!QDir::isAbsolutePath(home))
        home = QDir::homePath();
    env.homeDir = QDir::cleanPath(home);

    // Relative values are to be ignored, as the base-directory convention says.
    const QString configHome = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    env.configHome = QDir::isAbsolutePath(configHome) ? QDir::cleanPath(configHome)
                                                       : env.homeDir + QStringLiteral("/.config");

    // The hosts look in the system's folders before the user's own.
    env.systemVST3Folders = {QStringLiteral("/usr/local/lib/vst3"), QStringLiteral("/usr/lib/vst3"),
                             env.homeDir + QStringLiteral("/.vst3")};

    env.linuxVST2Folders = foldersFromVariables(
        environment, {QStringLiteral("VST_PATH"), QStringLiteral("LXVST_PATH")}, env.homeDir,
        underHome(env.homeDir, {".vst", ".lxvst"},
                  {"/usr/local/lib/vst", "/usr/local/lib/lxvst", "/usr/lib/vst", "/usr/lib/lxvst"}));
    env.linuxVST3Folders =
        foldersFromVariables(environment, {QStringLiteral("VST3_PATH")}, env.homeDir,
                             underHome(env.homeDir, {".vst3"}, {"/usr/local/lib/vst3", "/usr/lib/vst3"}));

    // The tool's path is only composed here; nothing checks that the file exists.
    env.toolPath = QDir(resourcesDir).filePath(ToolName);
    env.toolTimeoutMs = toolTimeoutFrom(environment);
    return env;
}

} // namespace vstidb

VSTiHostEnvironment VSTiHostEnvironment::fromSystem(const QString& resourcesDir)
{
    return vstidb::hostEnvironmentFrom(QProcessEnvironment::systemEnvironment(), resourcesDir);
}
