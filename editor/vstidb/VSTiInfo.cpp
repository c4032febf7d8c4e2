/*
 * Holds the chosen host edition's instrument tables and fills them from three sources: the
 * database file on selectDAW, a plug-in scan, and a preset file read lazily through readyTables.
 * The scan is split in two. analyzeVSTi takes the data-folder lock and leaves its findings in
 * m_results. entryVSTiParameter must follow it: it turns those findings into tables, applies
 * description files, writes the database, rebuilds the instrument list and releases the lock.
 * m_mutex keeps the scan, the entry and selectDAW from interleaving, while m_reportLock guards the
 * error, notice and statistics that another thread reads.
 */
#include "editor/vstidb/VSTiInfo.h"

#include "editor/vstidb/DatabaseFile.h"
#include "editor/vstidb/Lookups.h"
#include "editor/vstidb/PresetFile.h"
#include "editor/vstidb/UnusableList.h"
#include "editor/vstidb/VSTXML.h"
#include "shared/filesearch/VSTiPathFinder.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

namespace {

const char* const kPseudoInstruments[] = {vstidb::AudioTrackName, vstidb::MIDITrackName, vstidb::GenericName};

} // namespace

// resourcesDir is passed on without std::move because the same argument list also reads its path,
// and the order in which arguments are evaluated is unspecified.
VSTiInfo::VSTiInfo(QDir resourcesDir, QDir initialDir, QDir appDataDir, QObject* parent)
    : VSTiInfo(resourcesDir, std::move(initialDir), std::move(appDataDir),
               VSTiHostEnvironment::fromSystem(resourcesDir.absolutePath()), parent)
{
}

VSTiInfo::VSTiInfo(QDir resourcesDir, QDir initialDir, QDir appDataDir, VSTiHostEnvironment environment,
                   QObject* parent)
    : QObject(parent), m_resourcesDir(std::move(resourcesDir)), m_initialDir(std::move(initialDir)),
      m_appDataDir(std::move(appDataDir)), m_env(std::move(environment))
{
    m_editions = vstidb::detectInstalledEditions(m_env);
    // The preset file is read when a look-up first needs it, so the
    // editor's start does not wait for it; choosing a host edition before
    // then would only empty what it read.
    m_presetPending = true;
    // The pseudo-instruments are listed from the start, so the list is not empty before any
    // edition is chosen or scanned.
    for (const char* pseudo : kPseudoInstruments)
        m_tables.instrumentList.append(QString::fromLatin1(pseudo));
}

const VSTiTables& VSTiInfo::readyTables() const
{
    if (m_presetPending) {
        auto* self = const_cast<VSTiInfo*>(this);
        // Only the constructor sets the flag, and it is cleared before the read, so this reads the
        // preset file at most once.
        self->m_presetPending = false;
        vstidb::appendPreset(&self->m_tables, m_initialDir.absolutePath());
    }
    return m_tables;
}

VSTiInfo::~VSTiInfo() = default;

QString VSTiInfo::databasePath() const
{
    return m_appDataDir.absoluteFilePath(QString::fromLatin1(vstidb::DatabaseFileName));
}

QStringList VSTiInfo::getDAWList() const
{
    return m_editions.keys();
}

void VSTiInfo::selectDAW(const QString& displayName)
{
    QMutexLocker guard(&m_mutex);
    m_currentDAW = displayName;
    // After this, readyTables no longer reads the preset file; only rebuildInstrumentList appends
    // it again after a scan.
    m_presetPending = false;
    m_tables.clearTables();
    m_vst2Folders = vstidb::getVSTi2Folder(m_env, m_editions, displayName);
    m_vst3Folders = vstidb::getVSTi3Folder(m_env, m_editions, displayName);
    QString notice;
    if (!displayName.isEmpty()) {
        const vstidb::DatabaseLoad load =
            vstidb::createParameterListFromDatabase(databasePath(), displayName, &m_tables);
        if (!load.movedAsideTo.isEmpty())
            notice = tr("The plug-in database could not be read. It was kept as \"%1\"; the plug-ins are "
                        "scanned again.")
                         .arg(QDir::toNativeSeparators(load.movedAsideTo));
    }
    // The notice is replaced on every call, so one from an earlier edition does not linger.
    QMutexLocker report(&m_reportLock);
    m_databaseNotice = notice;
}

void VSTiInfo::initializeDatabase()
{
    QFile::remove(databasePath());
    clearNotSynthList();
}

void VSTiInfo::clearNotSynthList()
{
    QFile::remove(m_appDataDir.absoluteFilePath(QString::fromLatin1(CVSTiPathFinder::kNotSynthListFileName)));
    // Plug-ins that once left nothing usable get another look too.
    vstidb::forgetUnusablePlugins(m_appDataDir.absolutePath());
}

bool VSTiInfo::analyzeVSTi()
{
    QMutexLocker guard(&m_mutex);
    m_results = {};
    // Everything entryVSTiParameter reads is reset first, so a failed run leaves no findings from
    // an earlier one.
    m_scanSucceeded = false;
    m_stop = false;
    {
        QMutexLocker report(&m_reportLock);
        m_scanError.clear();
        m_stats = {};
    }
    auto fail = [this](const QString& error) {
        QMutexLocker report(&m_reportLock);
        m_scanError = error;
    };

    m_appDataDir.mkpath(QStringLiteral("."));
    m_folderLock = std::make_unique<vstidb::DataFolderLock>(m_appDataDir.absolutePath());
    QString error;
    if (!m_folderLock->tryLock(&error)) {
        m_folderLock.reset();
        fail(error);
        // An empty name tells listeners the scan has ended, here without anything examined.
        emit analyzingVSTi(QString());
        return false;
    }

    vstidb::ScanInput input;
    input.env = m_env;
    input.appDataDir = m_appDataDir.absolutePath();
    input.vst2Folders = m_vst2Folders;
    input.vst3Folders = m_vst3Folders;
    for (auto it = m_tables.fileRecords.cbegin(); it != m_tables.fileRecords.cend(); ++it) {
        // Only records of version 2 or 3 go to the scan as already known.
        if (it->version == 2 || it->version == 3)
            input.knownRecords.insert(it.key(), *it);
    }
    vstidb::ScanObserver observer;
    // Runs on the scan's thread; the signals carry the progress to whatever is connected.
    observer.progress = [this](const QString& fileName, int done, int total) {
        emit analyzingVSTi(fileName);
        emit scanProgress(done, total);
    };
    observer.stop = &m_stop;
    vstidb::ScanStats stats;
    const bool ok = vstidb::scanPlugins(input, &m_results, &stats, observer, &error);
    {
        QMutexLocker report(&m_reportLock);
        m_stats = stats;
        if (!ok)
            m_scanError = error;
    }
    // The findings of a failed scan are dropped whole, so entryVSTiParameter then only rebuilds
    // the list. The folder lock stays held in either case until entryVSTiParameter releases it.
    if (!ok)
        m_results = {};
    m_scanSucceeded = ok;
    return ok;
}

void VSTiInfo::entryVSTiParameter()
{
    QMutexLocker guard(&m_mutex);
    if (m_scanSucceeded) {
        for (const vstidb::SVSTiInfo& result : std::as_const(m_results.records)) {
            QList<VSTiParameter> list;
            // Without parameters of its own the instrument takes the preset
            // file's tree, which only fills instruments without a map.
            m_tables.parameterMaps.remove(result.name);
            if (!result.parameters.isEmpty()) {
                VSTiParameterMap map;
                for (const vstidb::SVSTiParameterInfo& p : result.parameters) {
                    if (map.contains(p.remoteTagID))
                        continue;
                    // The first parameter with a tag wins; its path is its groups followed by its
                    // own name.
                    const QStringList path = p.groups + QStringList{p.name};
                    list.append({p.remoteTagID, path});
                    map.insert(p.remoteTagID, path);
                }
                m_tables.parameterMaps.insert(result.name, map);
            }
            // An instrument without parameters still gets an empty list and its file record,
            // version 2 or 3 by its format.
            m_tables.parameterLists.insert(result.name, list);
            m_tables.fileRecords.insert(result.name, {result.path, result.isVST2 ? 2 : 3});
        }
        for (auto it = m_results.descriptionFiles.cbegin(); it != m_results.descriptionFiles.cend(); ++it) {
            QFile file(*it);
            // A description the scan found beside the plug-in merges, adding and renaming; any
            // other one filters the reported parameters.
            vstidb::updateParameterListFromVSTXMLFile(&m_tables, file, it.key(),
                                                      m_results.besideThePlugin.contains(it.key()));
        }
        QString error;
        // The database is written before the descriptions below are applied, which keeps them out
        // of it. A failed write is reported, and the tables stay as they are.
        if (!vstidb::writeParameterListDatabase(databasePath(), m_currentDAW, m_tables, &error)) {
            QMutexLocker report(&m_reportLock);
            m_scanError = tr("The plug-in database could not be saved: %1").arg(error);
        }
        // Descriptions beside a VST 2 plug-in are the musician's own; they
        // are applied after every scan but never stored.
        for (auto it = m_tables.fileRecords.cbegin(); it != m_tables.fileRecords.cend(); ++it) {
            if (it->version != 2)
                continue;
            // The path is the plug-in's folder, then the instrument name, then ".vstxml": a record
            // "Piano" whose file lies in folder F is paired with F/Piano.vstxml. Records kept from
            // earlier scans are included.
            const QString description = QFileInfo(it->path).absolutePath() + QLatin1Char('/') + it.key() +
                                        QStringLiteral(".vstxml");
            if (!QFileInfo::exists(description))
                continue;
            QFile file(description);
            vstidb::updateParameterListFromVSTXMLFile(&m_tables, file, it.key(), false);
        }
    }
    // Runs after a failed scan too, and in either case m_results is emptied and the folder lock
    // released.
    rebuildInstrumentList();
    m_results = {};
    m_folderLock.reset();
}

void VSTiInfo::rebuildInstrumentList()
{
    QStringList names;
    for (auto it = m_tables.fileRecords.cbegin(); it != m_tables.fileRecords.cend(); ++it) {
        // Records of version 0 are left out of the instrument list.
        if (it->version != 0)
            names.append(it.key());
    }
    // Case-insensitive, with the exact text deciding ties so that the order
    // never depends on the tables' hashing.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // For "banana", "apple" and "Banana" the order is apple, Banana, banana: the last two tie
        // without case, and uppercase sorts first in the exact comparison.
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    m_tables.instrumentList = names;
    // Clearing the flag keeps readyTables from appending the preset file a second time.
    m_presetPending = false;
    vstidb::appendPreset(&m_tables, m_initialDir.absolutePath());
    for (const char* pseudo : kPseudoInstruments) {
        const QString name = QString::fromLatin1(pseudo);
        // A pseudo-instrument is added only when no instrument already has its name, so none is
        // listed twice.
        if (!m_tables.instrumentList.contains(name))
            m_tables.instrumentList.append(name);
    }
}

QString VSTiInfo::scanError() const
{
    QMutexLocker report(&m_reportLock);
    return m_scanError;
}

QString VSTiInfo::databaseNotice() const
{
    QMutexLocker report(&m_reportLock);
    return m_databaseNotice;
}

vstidb::ScanStats VSTiInfo::scanStats() const
{
    QMutexLocker report(&m_reportLock);
    return m_stats;
}

QStringList VSTiInfo::getVSTiList() const
{
    // The same before and after the preset file is read: the file never
    // adds instruments.
    return m_tables.instrumentList;
}

QString VSTiInfo::getVSTiNameFromVSTiExtensionName(const QString& shortName) const
{
    // An empty short name returns at once, without reading the preset file.
    if (shortName.isEmpty())
        return QString();
    return vstidb::getVSTiNameFromVSTiExtensionName(readyTables(), shortName);
}

QString VSTiInfo::getVSTiExtensionNameFromVSTiName(const QString& instrument) const
{
    return vstidb::getVSTiExtensionNameFromVSTiName(instrument);
}

QStringList VSTiInfo::getParameterName(const QString& instrument, const QString& remoteTagID) const
{
    // No instrument has no parameters of its own; the track's have names
    // without the tables.
    return vstidb::getParameterName(instrument.isEmpty() ? m_tables : readyTables(), instrument, remoteTagID);
}

QStringList VSTiInfo::getVSTiParameterName(const QString& instrument, const QString& remoteTagID) const
{
    return vstidb::getVSTiParameterName(readyTables(), instrument, remoteTagID);
}

QList<VSTiInfo::Parameter> VSTiInfo::getTrackControlParameterList() const
{
    return vstidb::getTrackControlParameterList();
}

QList<VSTiInfo::Parameter> VSTiInfo::getVSTiParameterList(const QString& instrument) const
{
    return vstidb::getVSTiParameterList(readyTables(), instrument);
}
