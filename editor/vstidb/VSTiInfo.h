#pragma once
// The editor's knowledge of the installed instrument plug-ins: which host
// editions are installed, which instruments the chosen one offers, the
// parameters of each instrument and of the host's track, and the short
// instrument names that templates store. The views ask through this class
// only; the main window owns one for the whole run.
//
// A scan runs in two halves: `analyzeVSTi` on a worker thread (it only
// examines plug-ins and touches no table), then `entryVSTiParameter` on the
// main thread (tables, database file, instrument list). Look-ups take no
// lock: the tables change on the main thread only.

#include "editor/vstidb/DAWDetection.h"
#include "editor/vstidb/PluginScan.h"
#include "editor/vstidb/VSTiTables.h"

#include <QDir>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class VSTiInfo : public QObject {
    Q_OBJECT
public:
    using Parameter = VSTiParameter;
    using VSTiFileInfo = ::VSTiFileInfo;

    // The computer's own folders and environment.
    VSTiInfo(QDir resourcesDir, QDir initialDir, QDir appDataDir, QObject* parent = nullptr);
    VSTiInfo(QDir resourcesDir, QDir initialDir, QDir appDataDir, VSTiHostEnvironment environment,
             QObject* parent = nullptr);
    ~VSTiInfo() override;

    // --- host editions ------------------------------------------------------
    // Installed editions by display name (without "Other").
    virtual QStringList getDAWList() const;
    // Makes an edition current: its folders, and its part of the database.
    void selectDAW(const QString& displayName);
    QString currentDAW() const { return m_currentDAW; }
    QStringList vst2Folders() const { return m_vst2Folders; }
    QStringList vst3Folders() const { return m_vst3Folders; }

    // --- scanning -----------------------------------------------------------
    // Forget the whole database and the not-instrument list (Full Scan), or
    // only the list (Update).
    void initializeDatabase();
    void clearNotSynthList();
    // Examines the current edition's new and changed plug-ins; on the scan's
    // worker thread. False when the scan could not run or had to stop
    // (`scanError` says why); nothing of it is recorded then.
    bool analyzeVSTi();
    // Takes the scan's findings into the tables, writes the database and
    // rebuilds the instrument list; on the main thread, after analyzeVSTi.
    void entryVSTiParameter();
    // Ends a running scan after the plug-in under examination.
    void stopScan() { m_stop = true; }
    // A sentence for the user about why the last scan could not run, or why
    // its findings could not be kept (the database could not be written);
    // empty when all went well.
    QString scanError() const;
    // A sentence about the database the last selectDAW found unreadable and
    // moved aside; empty when there was none.
    QString databaseNotice() const;
    vstidb::ScanStats scanStats() const;

    // --- look-ups -----------------------------------------------------------
    // Instruments of the chosen edition by full name, then the three
    // pseudo-instruments.
    virtual QStringList getVSTiList() const;
    virtual QString getVSTiNameFromVSTiExtensionName(const QString& shortName) const;
    virtual QString getVSTiExtensionNameFromVSTiName(const QString& instrument) const;
    // The parameter's name path, empty when the instrument or id is unknown;
    // track controls have names whatever the instrument.
    virtual QStringList getParameterName(const QString& instrument, const QString& remoteTagID) const;
    QStringList getVSTiParameterName(const QString& instrument, const QString& remoteTagID) const;
    virtual QList<Parameter> getTrackControlParameterList() const;
    virtual QList<Parameter> getVSTiParameterList(const QString& instrument) const;

    const VSTiTables& tables() const { return readyTables(); }
    const VSTiHostEnvironment& environment() const { return m_env; }
    const QDir& resourcesDir() const { return m_resourcesDir; }
    const QDir& initialDir() const { return m_initialDir; }
    const QDir& appDataDir() const { return m_appDataDir; }
    QString databasePath() const;

signals:
    // From the scan's thread: the file name (name and extension) of the
    // plug-in about to be examined, empty when the scan ends.
    void analyzingVSTi(const QString& fileName);
    // From the scan's thread: plug-ins dealt with so far, of how many.
    void scanProgress(int done, int total);

private:
    void rebuildInstrumentList();
    // The tables, with the preset file read if it has not been yet.
    const VSTiTables& readyTables() const;

    QDir m_resourcesDir;
    QDir m_initialDir;
    QDir m_appDataDir;
    VSTiHostEnvironment m_env;
    vstidb::InstalledEditions m_editions;
    QString m_currentDAW;
    QStringList m_vst2Folders;
    QStringList m_vst3Folders;
    VSTiTables m_tables;
    bool m_presetPending = false;

    // Held by the scan, the result entry and selectDAW, so none of them
    // interleaves with another.
    mutable QRecursiveMutex m_mutex;
    vstidb::ScanResults m_results;
    bool m_scanSucceeded = false;
    std::unique_ptr<vstidb::DataFolderLock> m_folderLock;
    std::atomic<bool> m_stop{false};
    // Written by the scan's thread, read by the main thread after it.
    mutable QMutex m_reportLock;
    QString m_scanError;
    QString m_databaseNotice;
    vstidb::ScanStats m_stats;
};
