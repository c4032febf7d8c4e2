#pragma once
// Files of zeno-remote beyond the bank file it is given: whether an output
// path can be written at all (asked before any MIDI work, so that a long
// receive is never thrown away), and the safety copies a restore keeps of
// what the keyboard held before.

#include <QString>

namespace remote {

// Empty when a file can be created beside `path` (a temporary file is
// really made and removed); otherwise the cause, e.g. "the folder /x does
// not exist", "permission denied", "read-only file system", "it is a
// folder", "no space left on the device".
QString whyNotWritable(const QString& path);

// The folder of the restore's safety copies, under the editor's application
// data folder.
QString restoreBackupFolder();
// A new file name in that folder (the folder is made when missing); empty,
// with the cause in `error`, when it cannot be written.
QString newRestoreBackupPath(QString& error);
// Keeps the newest `keep` safety copies and removes the older ones; files
// that are not safety copies are left alone.
void pruneRestoreBackups(int keep = 10);

} // namespace remote
