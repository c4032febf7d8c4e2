#pragma once
// The parameter trees shipped with the editor ("VSTiPreset.xml") for the
// instruments the info finder cannot read, and the three pseudo-instruments.

#include "editor/vstidb/VSTiTables.h"

class QFile;

namespace vstidb {

// Loads the preset file's trees for instruments that have no parameter map
// yet. A missing, unreadable or foreign file loads nothing.
void createParameterListFromPreset(VSTiTables* tables, QFile& file);

// The preset file of `initialDir`, then "Audio Track", "MIDI Track" and
// "Generic" for any of them not yet known (appended to the instrument list).
void appendPreset(VSTiTables* tables, const QString& initialDir);

} // namespace vstidb
