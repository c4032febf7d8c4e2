#pragma once
// The views' questions to the plug-in database: parameter names, the host's
// track controls, and the short instrument names templates store.

#include "editor/vstidb/VSTiTables.h"

namespace vstidb {

inline constexpr const char* BypassID = "00098a6ea";
inline constexpr const char* TrackControlVolumeID = "100000401";
inline constexpr const char* TrackControlPanID = "100001069";
inline constexpr const char* TrackControlNoAssignID = "204143dff";
inline constexpr const char* TrackControlQuickControlID = "100000001";
inline constexpr const char* AudioTrackName = "Audio Track";
inline constexpr const char* MIDITrackName = "MIDI Track";
inline constexpr const char* GenericName = "Generic";
inline constexpr const char* PresetFileName = "VSTiPreset.xml";

QList<VSTiParameter> getTrackControlParameterList();
QList<VSTiParameter> getVSTiParameterList(const VSTiTables& tables, const QString& instrument);
QStringList getVSTiParameterName(const VSTiTables& tables, const QString& instrument, const QString& id);
QStringList getParameterName(const VSTiTables& tables, const QString& instrument, const QString& id);
QString getVSTiExtensionNameFromVSTiName(const QString& instrument);
// The same short name can belong to several instruments: the first of them
// in sorted order answers, so the answer does not change from run to run.
QString getVSTiNameFromVSTiExtensionName(const VSTiTables& tables, const QString& shortName);

} // namespace vstidb
