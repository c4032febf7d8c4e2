#pragma once
// The scan: finds the edition's plug-ins, leaves out the unchanged and the
// known non-instruments, and runs the info finder tool once per plug-in in a
// child process (its own process group, killed with the editor and on
// time-out). Runs on a worker thread; touches no table of the database.

#include "editor/vstidb/VSTiTables.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace vstidb {

struct ScanInput {
    VSTiHostEnvironment env;
    QString appDataDir;
    QStringList vst2Folders;
    QStringList vst3Folders;
    // The plug-ins the database already knows unchanged (from the load).
    QHash<QString, VSTiFileInfo> knownRecords;
};

struct ScanStats {
    int examined = 0;       // plug-ins the tool was run on
    int unchanged = 0;      // found, but known unchanged or known not to be instruments
    int notInstruments = 0; // listed as not an instrument by this scan
    int failed = 0;         // examined, but nothing usable came back
    int childProcesses = 0; // tool runs started
};

struct ScanObserver {
    // Before each plug-in: its file name (name plus extension), how many
    // are done and how many there are. An empty name when the scan ends.
    std::function<void(const QString& fileName, int done, int total)> progress;
    // Set from another thread to end the scan; a tool run under way is
    // killed and its plug-in left for the next scan.
    const std::atomic<bool>* stop = nullptr;
};

// False with `error` (a sentence for the user) when the scan could not run
// or had to stop: the tool cannot be started, the data folder cannot be
// written, the stop flag was set. `results` then hold only the plug-ins
// examined completely before that (none when the tool cannot be started at
// all); they are valid and may be entered. Plug-ins that leave nothing usable
// are remembered in the data folder (UnusableList.h) until they change.
bool scanPlugins(const ScanInput& input, ScanResults* results, ScanStats* stats, const ScanObserver& observer,
                 QString* error);

// Held from the start of a scan until its results are written, so two
// editors never scan into the same database.
class DataFolderLock {
public:
    explicit DataFolderLock(const QString& appDataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    // False with a sentence for the user when another program holds it.
    bool tryLock(QString* error);
    void unlock();

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace vstidb
