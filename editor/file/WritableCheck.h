#pragma once
// Whether a bank file can be written at a path, found out before any work is
// done whose result would then be lost: the companion's backup and the
// simulator's save on exit ask before they touch MIDI.
#include <QString>

// Empty when a file can be written there; otherwise why not, in lower-case
// words that follow "cannot write a bank file there: ".
QString whyNotWritable(const QString& path);
