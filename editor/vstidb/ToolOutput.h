#pragma once
// Reading the info finder's output file: the instruments of one plug-in with
// their parameters, one text per line.

#include "editor/vstidb/VSTiTables.h"

#include <QFile>
#include <QList>
#include <QString>

namespace vstidb {

// One line, trimmed, as 8-bit text. Reading past the end, or a line longer
// than the tool ever writes, sets `*error`; once it is set every read yields
// an empty text.
QString getStringFromFile(QFile* file, bool* error);
// One line as a signed decimal 32-bit number; 0 and `*error` set when it does
// not parse. Once `*error` is set every read yields 0.
int getIntFromFile(QFile* file, bool* error);

// A parameter number as the remote tag ID of an instrument parameter: the
// value as an unsigned 32-bit number in lower-case hexadecimal, nine digits.
QString remoteTagIDFromNumber(qint32 number);

struct ToolOutput {
    // The file could be opened and held something.
    bool readable = false;
    // A record was cut short (and dropped).
    bool cutShort = false;
    // The instruments read completely, without "Generic" and empty names;
    // `path` and `isVST2` are left for the caller.
    QList<SVSTiInfo> instruments;
};

ToolOutput readToolOutput(const QString& path);

} // namespace vstidb
