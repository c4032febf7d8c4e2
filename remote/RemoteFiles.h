#pragma once
// Files of zeno-remote beyond the bank file it is given: the safety copies a
// restore keeps of what the keyboard held before. (Whether an output path can
// be written at all is asked of whyNotWritable before any MIDI work.)

#include "editor/file/WritableCheck.h"

#include <QString>

namespace remote {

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
