#pragma once
// Which editions of the hosts are installed, and the plug-in folders of the
// chosen one. Editions sharing one application are told apart by their
// settings files; the VST 2 folders come from the host's own plug-in
// settings file.

#include "editor/vstidb/VSTiTables.h"

#include <QDir>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vstidb {

struct DAWEdition {
    QString applicationName;
    QString displayName; // empty: the application name
    QString settingsSuffix;
};

// The editions the program knows, newest first.
const QList<DAWEdition>& dawEditionTable();

// The edition for musicians without either host: the usual Linux plug-in
// folders (see VSTiHostEnvironment).
inline const QString& linuxEditionName()
{
    static const QString name = QStringLiteral("Linux Plug-in Folders");
    return name;
}

// Display name -> (application name, 32-bit settings file name), sorted by
// display name. The Linux edition has neither (two empty texts).
using InstalledEditions = QMap<QString, QPair<QString, QString>>;

// Adds one edition (replacing an entry of the same display name) when its
// application is a searchable folder and one of its settings files is a
// readable file: "Vst2xPlugins[ <suffix>].xml" or the 64-bit host's
// "Vst2xPlugins[ <suffix>] (x86_64).xml". An empty display name is the
// application name; an empty application name is never installed.
void installDAWJudgment(const VSTiHostEnvironment& env, InstalledEditions* editions, const QString& applicationName,
                        const QString& displayName, const QString& settingsSuffix);

// Every installed edition of the table, and the Linux edition when any of
// its folders exists.
InstalledEditions detectInstalledEditions(const VSTiHostEnvironment& env);

// <configHome>/<application name>
QDir getDAWSettingFolder(const VSTiHostEnvironment& env, const QString& applicationName);

// The folders an edition loads plug-ins from, in search order. An empty or
// unknown display name gives none. VST 2: the application's own "vst" folder
// (whether or not it exists), then the folders of its 32-bit and then its
// 64-bit settings file. VST 3: the application's "vst3" folder, then
// `env.systemVST3Folders`. The Linux edition: the environment's lists.
QStringList getVSTi2Folder(const VSTiHostEnvironment& env, const InstalledEditions& editions,
                           const QString& displayName);
QStringList getVSTi3Folder(const VSTiHostEnvironment& env, const InstalledEditions& editions,
                           const QString& displayName);

// Appends the folders one host settings file lists that `folders` does not
// hold yet (compared as cleaned absolute paths); a relative folder is
// skipped. A file that cannot be read, is not a regular file, is not XML, is
// too large or too deeply nested adds nothing.
void analyzeXmlToFindVST2Folders(const QString& path, QStringList* folders);

} // namespace vstidb
