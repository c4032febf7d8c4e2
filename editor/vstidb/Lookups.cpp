/*
 * Answers name lookups against the tables, which it only reads. The host's fixed track controls
 * are recognised by id before an instrument's own parameters are looked up. Instrument names are
 * shortened to the short form that templates store and matched back from it.
 */
#include "editor/vstidb/Lookups.h"

#include "editor/file/EditorData.h"

namespace vstidb {

namespace {

constexpr int QuickControlCount = 8;
constexpr int ShortNameLength = 12;
constexpr const char* TrackControlVolumeName = "Volume";
constexpr const char* TrackControlPanName = "Pan Left-Right";
constexpr const char* TrackControlNoAssignName = "No Assign";
constexpr const char* TrackControlQuickControlFolderName = "QuickCtrl";
constexpr const char* TrackControlQuickControlName = "QuickCtrl";

bool isPseudoInstrument(const QString& name)
{
    return name == QLatin1String(AudioTrackName) || name == QLatin1String(MIDITrackName)
           || name == QLatin1String(GenericName);
}

// The folder, then the name with the id's contents in hexadecimal.
QStringList quickControlPath(quint32 number)
{
    return {QString::fromLatin1(TrackControlQuickControlFolderName),
            QString::fromLatin1(TrackControlQuickControlName) + QString::number(number, 16)};
}

} // namespace

QList<VSTiParameter> getTrackControlParameterList()
{
    QList<VSTiParameter> list{
        {QString::fromLatin1(TrackControlVolumeID), {QString::fromLatin1(TrackControlVolumeName)}},
        {QString::fromLatin1(TrackControlPanID), {QString::fromLatin1(TrackControlPanName)}},
        {QString::fromLatin1(TrackControlNoAssignID), {QString::fromLatin1(TrackControlNoAssignName)}},
    };
    // Quick control ids continue from this one: the same first character and the following
    // contents values, each as eight uppercase hex digits, e.g. contents 26 gives "0000001A".
    const QString first = QString::fromLatin1(TrackControlQuickControlID);
    const quint32 base = EditorData::getRemoteParamContentsFromSRemoteStringParam(first);
    for (int i = 0; i < QuickControlCount; ++i) {
        const QString id =
            first.left(1) + QStringLiteral("%1").arg(base + quint32(i), 8, 16, QLatin1Char('0')).toUpper();
        list.append({id,
                     {QString::fromLatin1(TrackControlQuickControlFolderName),
                      QString::fromLatin1(TrackControlQuickControlName) + QString::number(i + 1)}});
    }
    return list;
}

QList<VSTiParameter> getVSTiParameterList(const VSTiTables& tables, const QString& instrument)
{
    return tables.parameterLists.value(instrument);
}

QStringList getVSTiParameterName(const VSTiTables& tables, const QString& instrument, const QString& id)
{
    // An unknown instrument or id gives an empty list; the id is lowercased before the lookup.
    const auto map = tables.parameterMaps.constFind(instrument);
    if (map == tables.parameterMaps.constEnd())
        return {};
    return map->value(id.toLower());
}

QStringList getParameterName(const VSTiTables& tables, const QString& instrument, const QString& id)
{
    // The fixed ids are compared exactly, case included.
    if (id == QLatin1String(TrackControlVolumeID))
        return {QString::fromLatin1(TrackControlVolumeName)};
    if (id == QLatin1String(TrackControlPanID))
        return {QString::fromLatin1(TrackControlPanName)};
    if (id == QLatin1String(TrackControlNoAssignID))
        return {QString::fromLatin1(TrackControlNoAssignName)};
    const QString quick = QString::fromLatin1(TrackControlQuickControlID);
    const quint32 first = EditorData::getRemoteParamContentsFromSRemoteStringParam(quick);
    const int kind = EditorData::getRemoteParamTypeFromSRemoteStringParam(id);
    const quint32 value = EditorData::getRemoteParamContentsFromSRemoteStringParam(id);
    // A quick control has the type of the first quick control id and contents among the eight
    // values starting at that id's contents.
    if (kind == EditorData::getRemoteParamTypeFromSRemoteStringParam(quick) && value >= first
        && value <= first + QuickControlCount - 1)
        return quickControlPath(value);
    return getVSTiParameterName(tables, instrument, id);
}

QString getVSTiExtensionNameFromVSTiName(const QString& instrument)
{
    // Pseudo-instruments keep their full names, spaces included.
    if (isPseudoInstrument(instrument))
        return instrument;
    // Spaces are removed before the name is cut to twelve characters, e.g. "Grand Piano Deluxe
    // Edition" becomes "GrandPianoDe".
    QString name = instrument;
    name.remove(QLatin1Char(' '));
    return name.left(ShortNameLength);
}

QString getVSTiNameFromVSTiExtensionName(const VSTiTables& tables, const QString& shortName)
{
    if (isPseudoInstrument(shortName))
        return shortName;
    // Several names can share a short name: the least of them answers, so
    // the answer does not depend on the table's order.
    QString found;
    // Only instruments that have an entry in `parameterLists` are candidates, and all of them are
    // checked.
    for (auto it = tables.parameterLists.cbegin(); it != tables.parameterLists.cend(); ++it) {
        // A key replaces the answer only when it sorts before it, so the least matching name wins
        // whatever the table's order; no match gives a null string.
        if ((found.isNull() || it.key() < found) && getVSTiExtensionNameFromVSTiName(it.key()) == shortName)
            found = it.key();
    }
    return found.isNull() ? QString() : found;
}

} // namespace vstidb
