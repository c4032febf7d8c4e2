#pragma once
// How the database's view of the computer is read from a process
// environment. Kept apart from `VSTiHostEnvironment::fromSystem` so that any
// environment can be examined without touching this process's own.

#include "editor/vstidb/VSTiTables.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vstidb {

// The environment that `fromSystem` builds, from `environment` instead of
// this process's variables. `resourcesDir` holds the info finder tool.
VSTiHostEnvironment hostEnvironmentFrom(const QProcessEnvironment& environment, const QString& resourcesDir);

// One colon-separated folder list as the plug-in path variables write it:
// empty pieces dropped, a leading "~" made the home folder, pieces that are
// still not absolute dropped, each folder once (by cleaned path), in order.
QStringList splitFolderList(const QString& value, const QString& homeDir);

} // namespace vstidb
