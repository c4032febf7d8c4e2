#pragma once
// The database file "VSTiDatabase.xml": one `daw` element per host edition
// that was ever scanned, each with its instruments and parameter trees.
// Entries whose plug-in has not changed are taken over so the plug-in is not
// examined again.

#include "editor/vstidb/VSTiTables.h"

#include <QFileInfo>
#include <QString>

namespace vstidb {

inline constexpr const char* DatabaseFileName = "VSTiDatabase.xml";

// A plug-in's modification time as the file stores it (the newest time
// anywhere inside a bundle, yyyy-MM-ddTHH:mm:ss local time), and its size
// (the sum of its regular files' sizes). A link naming the plug-in is
// followed, links inside it are not, and the walk stops 16 levels down and
// after 20,000 entries. Empty and -1 when there is no such file.
QString getVSTiFileTime(const QFileInfo& file);
qint64 getVSTiFileSize(const QFileInfo& file);

struct DatabaseLoad {
    bool found = false;    // there was a file
    bool readable = false; // and it was a database
    // A file that is not a whole database (broken anywhere, foreign, too
    // deep, not a regular file) is moved aside, kept for the user, to
    // "<path>.unreadable-yyyyMMdd-HHmmss" (a number appended if taken);
    // empty when it could not be moved.
    QString movedAsideTo;
    int taken = 0;   // entries taken over
    int dropped = 0; // entries whose plug-in changed, vanished or was odd
};

// Empties the three tables and loads the valid entries of `daw` into them.
// Only plug-in files and bundles (".so", ".vst", ".vst3") are taken over.
// An instrument without parameters gets a list and a file record but no
// parameter map, so the preset file can still fill it.
DatabaseLoad createParameterListFromDatabase(const QString& path, const QString& daw, VSTiTables* tables);

// Writes `daw`'s entries from the tables, keeping every other edition's
// element as it was; atomically, so a failed write leaves the old file.
// Instruments are written sorted by name, so the same tables give the same
// bytes. Control characters in names become spaces; an instrument whose
// path holds one, has no plug-in file or is a pseudo-instrument is left out.
// An existing file that is not a database is moved aside first.
// False with `error` when it could not be written.
bool writeParameterListDatabase(const QString& path, const QString& daw, const VSTiTables& tables,
                                QString* error = nullptr);

} // namespace vstidb
