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
// display name.
using InstalledEditions = QMap<QString, QPair<QString, QString>>;

// Adds one edition when its application and one of its settings files are
// there.
void installDAWJudgment(const VSTiHostEnvironment& env, InstalledEditions* editions, const QString& applicationName,
                        const QString& displayName, const QString& settingsSuffix);

// Every installed edition of the table, and the Linux edition when any of
// its folders exists.
InstalledEditions detectInstalledEditions(const VSTiHostEnvironment& env);

// <configHome>/<application name>
QDir getDAWSettingFolder(const VSTiHostEnvironment& env, const QString& applicationName);

// The folders an edition loads plug-ins from, in search order. An empty or
// unknown display name gives none.
QStringList getVSTi2Folder(const VSTiHostEnvironment& env, const InstalledEditions& editions,
                           const QString& displayName);
QStringList getVSTi3Folder(const VSTiHostEnvironment& env, const InstalledEditions& editions,
                           const QString& displayName);

// Appends the folders one host settings file lists (each once).
void analyzeXmlToFindVST2Folders(const QString& path, QStringList* folders);

} // namespace vstidb
