/*
 * Runs one plug-in scan: collects candidate paths from the VST 3 and VST 2 folders through the
 * path finder, which leaves out file names the database already knows, then runs the info tool on
 * each path and turns its exit code and output file into instrument records, description files and
 * not-an-instrument entries. `Scan` holds the state of one call; `examine` is the per-plug-in step
 * through `getVSTiParamInfo` and `execVSTiInfoFinder`, whose outcome picks `enterOutput`,
 * `entryVSTiPreset` or `addNotSynthList`. A failed start or a stop sets `m_cannotGoOn`, which ends
 * both loops in `run`.
 */
#include "editor/vstidb/PluginScan.h"

#include "editor/vstidb/ToolOutput.h"
#include "editor/vstidb/ToolProcess.h"
#include "editor/vstidb/UnusableList.h"
#include "shared/filesearch/VSTiPathFinder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <string>
#include <vector>

namespace vstidb {

namespace {

// The host maker's two component instruments, examined when installed even
// though they are in none of the plug-in folders.
const char* const kComponentInstruments[] = {"Kestrel Aria SE", "Drumwick SE"};
// Where a plug-in bundle keeps its parameter descriptions.
const QString kResourceVSTXML = QStringLiteral("/Contents/Resources/");
const QString kExtensionVSTXML = QStringLiteral(".vstxml");

// No second build of the tool exists to try after a failed run.
constexpr bool kFallbackFollows = false;

std::string toNative(const QString& path)
{
    // Uses the platform's file-name encoding, the form the path finder takes and returns.
    return QFile::encodeName(path).toStdString();
}

QString fromNative(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The text before the first dot of a path's file name.
QString baseName(const QString& path)
{
    // For "Synth.x64.dll" this gives "Synth"; it is the key that matches VST 2 files against
    // instruments already read as VST 3.
    return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

// The file name without its last extension.
QString nameWithoutExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // For "Synth.x64.dll" this gives "Synth.x64", unlike baseName; a name without a dot is
    // returned whole.
    return dot < 0 ? name : name.left(dot);
}

std::vector<std::string> absoluteFolders(const QStringList& folders)
{
    std::vector<std::string> result;
    for (const QString& folder : folders) {
        if (!folder.isEmpty()) result.push_back(toNative(QDir(folder).absolutePath() + QLatin1Char('/')));
    }
    return result;
}

// The scan of one call of `scanPlugins`.
class Scan {
public:
    // The path finder and the unusable list both work in the data folder; the finder gets it as an
    // absolute native path ending in a slash.
    Scan(const ScanInput& input, ScanResults* results, ScanStats* stats, const ScanObserver& observer)
        : m_input(input), m_results(results), m_stats(stats), m_observer(observer),
          m_finder(toNative(QDir(input.appDataDir).absolutePath() + QLatin1Char('/'))),
          m_unusable(input.appDataDir)
    {
    }

    bool run(QString* error);

private:
    QStringList search(const QStringList& folders, bool isVST2, int* foundAtAll);
    bool stopRequested() const { return m_observer.stop != nullptr && m_observer.stop->load(); }
    void progress(const QString& path, int done, int total)
    {
        if (m_observer.progress) m_observer.progress(path.isEmpty() ? QString() : QFileInfo(path).fileName(), done, total);
    }
    // False when the scan cannot go on (the tool could not be started, or
    // the scan was stopped); `m_error` says why.
    bool examine(const QString& path, bool isVST2);
    bool getVSTiParamInfo(const QString& path, bool isVST2);
    bool execVSTiInfoFinder(const QString& program, const QString& path, const QString& outputFile, bool isVST2,
                            bool fallbackFollows);
    void enterOutput(const QString& path, const ToolOutput& output, int exitCode, bool isVST2, bool fallbackFollows);
    bool entryVSTiPreset(const QString& path, bool isVST2);
    void lastResort(const QString& path, bool isVST2, bool fallbackFollows);
    void addNotSynthList(const QString& path);

    const ScanInput& m_input;
    ScanResults* m_results;
    ScanStats* m_stats;
    const ScanObserver& m_observer;
    CVSTiPathFinder m_finder;
    UnusableList m_unusable;
    // Reset by examine before each plug-in and set only when the finder accepts the path, so
    // examine can tell a plug-in listed as not an instrument from one that yielded nothing.
    bool m_listedNotSynth = false; // for the plug-in being examined
    bool m_cannotGoOn = false;
    QString m_error;
};

QStringList Scan::search(const QStringList& folders, bool isVST2, int* foundAtAll)
{
    const std::vector<std::string> roots = absoluteFolders(folders);
    if (roots.empty()) return {};
    std::vector<std::string> found;
    // The finder was given the known file names in run, so `found` holds only paths not yet known.
    m_finder.SearchAllFiles(roots, &found, isVST2);
    // The same search without leaving anything out, only to count what is
    // skipped as known.
    std::vector<std::string> all;
    // A fresh finder, never given the ignorable names, finds everything; its count minus the paths
    // kept becomes the unchanged figure in run.
    CVSTiPathFinder(std::string()).SearchAllFiles(roots, &all, isVST2);
    *foundAtAll += int(all.size());

    QStringList paths;
    for (const std::string& native : found) {
        const QString path = fromNative(native);
        // A name with a line break or another control character could not
        // be kept in the list files or the database: such a plug-in is
        // passed over, as if it were not there.
        if (hasControlCharacters(path)) {
            // Taken off the total as well, so a skipped name is not counted as unchanged.
            --*foundAtAll;
            continue;
        }
        // An unusable path stays in foundAtAll, so it counts as unchanged.
        if (m_unusable.contains(path)) continue;
        paths.append(path);
    }
    return paths;
}

bool Scan::run(QString* error)
{
    const QFileInfo tool(m_input.env.toolPath);
    // Checked before anything is created, so a missing tool leaves the results empty and the data
    // folder untouched.
    if (m_input.env.toolPath.isEmpty() || !tool.isFile() || !tool.isExecutable()) {
        *error = QStringLiteral("The plug-in information tool %1 is missing or cannot be run; no plug-in was examined.")
                     .arg(QDir::toNativeSeparators(m_input.env.toolPath));
        return false;
    }
    if (!QDir().mkpath(m_input.appDataDir)) {
        *error = QStringLiteral("The folder %1 cannot be created; no plug-in was examined.")
                     .arg(QDir::toNativeSeparators(m_input.appDataDir));
        return false;
    }
    m_unusable.load();

    std::vector<std::string> ignorable;
    QSet<QString> vst3Names;
    for (const VSTiFileInfo& record : m_input.knownRecords) {
        if (record.path.isEmpty()) continue;
        // Only the file name is ignorable; records of version 3 also give their base name, so the
        // VST 2 files of known VST 3 instruments are recognised below.
        ignorable.push_back(toNative(QFileInfo(record.path).fileName()));
        if (record.version == 3) vst3Names.insert(baseName(record.path));
    }
    m_finder.SetIgnorableVSTis(ignorable);

    int foundAtAll = 0;
    QStringList vst3Paths = search(m_input.vst3Folders, false, &foundAtAll);
    const QStringList vst2Paths = search(m_input.vst2Folders, true, &foundAtAll);
    // For example 10 found at all, with 3 + 4 kept, gives 3 unchanged; the clamp keeps the figure
    // from going below zero.
    m_stats->unchanged = std::max(0, foundAtAll - int(vst3Paths.size() + vst2Paths.size()));
    for (const char* instrument : kComponentInstruments) {
        const QString name = QString::fromUtf8(instrument);
        const QString path = QDir(m_input.env.componentsFolder).filePath(name + QStringLiteral(".vst3"));
        // A component instrument is added only when no known record has its name, its bundle
        // exists in the components folder, and it is neither found already nor unusable.
        if (m_input.knownRecords.contains(name) || !QFileInfo::exists(path) || vst3Paths.contains(path)) continue;
        if (m_unusable.contains(path)) continue;
        vst3Paths.append(path);
    }

    const int total = int(vst3Paths.size() + vst2Paths.size());
    int done = 0;
    for (const QString& path : vst3Paths) {
        if (stopRequested()) break;
        progress(path, done, total);
        // examine returns false only when the scan cannot go on; a plug-in that failed still
        // counts as done.
        if (!examine(path, false)) break;
        ++done;
        // A last record with this path means the plug-in gave at least one instrument; its name
        // then blocks the VST 2 file of the same base name.
        if (!m_results->records.isEmpty() && m_results->records.constLast().path == path)
            vst3Names.insert(nameWithoutExtension(path));
    }
    for (const QString& path : vst2Paths) {
        if (m_cannotGoOn || stopRequested()) break;
        // An instrument read as VST 3 is not read again as VST 2.
        if (vst3Names.contains(baseName(path))) {
            addNotSynthList(path);
            ++done;
            continue;
        }
        progress(path, done, total);
        if (!examine(path, true)) break;
        ++done;
    }
    // A stop seen between plug-ins, with no tool running, produced no error yet; this supplies
    // one. A stop after the last plug-in still counts as success.
    if (!m_cannotGoOn && stopRequested() && done < total) {
        m_cannotGoOn = true;
        m_error = QStringLiteral("The scan was stopped; %1 of %2 plug-ins were examined.").arg(done).arg(total);
    }
    // The empty name tells the observer the scan ended, whether or not it succeeded.
    progress(QString(), done, total);
    if (m_cannotGoOn) {
        *error = m_error;
        return false;
    }
    return true;
}

bool Scan::examine(const QString& path, bool isVST2)
{
    const qsizetype before = m_results->records.size();
    m_listedNotSynth = false;
    getVSTiParamInfo(path, isVST2);
    if (m_cannotGoOn) return false;
    // Nothing appended and nothing listed counts as failed; the unusable list then makes later
    // scans skip the path.
    if (m_results->records.size() == before && !m_listedNotSynth) {
        ++m_stats->failed;
        m_unusable.add(path);
    }
    return true;
}

bool Scan::getVSTiParamInfo(const QString& path, bool isVST2)
{
    // A name of its own for every run, so that nothing another run left
    // behind is ever read as this plug-in's.
    QTemporaryFile output(QDir(m_input.appDataDir).filePath(QStringLiteral("VSTiInfoFinder-XXXXXX.txt")));
    // Without a temporary file no plug-in can be examined, so the whole scan stops.
    if (!output.open()) {
        m_cannotGoOn = true;
        m_error = QStringLiteral("No file can be created in %1; the scan stopped.")
                      .arg(QDir::toNativeSeparators(m_input.appDataDir));
        return false;
    }
    output.close();
    return execVSTiInfoFinder(m_input.env.toolPath, path, output.fileName(), isVST2, kFallbackFollows);
}

bool Scan::execVSTiInfoFinder(const QString& program, const QString& path, const QString& outputFile, bool isVST2,
                              bool fallbackFollows)
{
    // The tool creates the file itself; an empty one would read as written.
    QFile::remove(outputFile);
    // The stop flag is passed on so that a stop kills the running tool instead of waiting for it.
    const ToolRunResult run = runTool(program, {path, outputFile}, m_input.env.toolTimeoutMs, m_observer.stop);
    if (run.end == ToolRunResult::End::FailedToStart) {
        m_cannotGoOn = true;
        m_error = QStringLiteral("The plug-in information tool %1 could not be started (%2); the scan stopped.")
                      .arg(QDir::toNativeSeparators(program), run.errorText);
        return false;
    }
    // Counts every run that started, however it ended; examined is taken back below when the run
    // was stopped.
    ++m_stats->childProcesses;
    ++m_stats->examined;
    bool result = false;
    switch (run.end) {
    case ToolRunResult::End::Stopped:
        // Neither examined nor failed: the next scan examines it.
        --m_stats->examined;
        m_cannotGoOn = true;
        m_error = QStringLiteral("The scan was stopped while %1 was being examined.").arg(QFileInfo(path).fileName());
        break;
    case ToolRunResult::End::TimedOut:
    case ToolRunResult::End::Crashed:
        // A time-out or crash falls back to the finder's own names for the plug-in, or failing
        // that lists it as not an instrument.
        lastResort(path, isVST2, fallbackFollows);
        break;
    case ToolRunResult::End::Exited:
        switch (run.exitCode) {
        case 0:
        case 2:
        {
            // Exit 0 or 2 expects an output file; one that cannot be opened, is empty or is too
            // large is treated like a crash.
            const ToolOutput output = readToolOutput(outputFile);
            if (output.readable) {
                enterOutput(path, output, run.exitCode, isVST2, fallbackFollows);
                result = true;
            } else {
                lastResort(path, isVST2, fallbackFollows);
            }
            break;
        }
        case 1:
            // If the finder has no names, nothing is added and examine counts the plug-in as
            // failed.
            entryVSTiPreset(path, isVST2);
            result = true;
            break;
        case 3:
        case 8:
            addNotSynthList(path);
            result = true;
            break;
        case 4:
        case 5:
            // With kFallbackFollows false this always takes lastResort and returns true.
            if (!fallbackFollows) lastResort(path, isVST2, fallbackFollows);
            result = !fallbackFollows;
            break;
        case 6:
        case 7:
            if (!entryVSTiPreset(path, isVST2)) addNotSynthList(path);
            result = true;
            break;
        // Any other exit code adds nothing, so examine counts the plug-in as failed.
        default:
            break;
        }
        break;
    case ToolRunResult::End::FailedToStart:
        break;
    }
    QFile::remove(outputFile);
    return result;
}

void Scan::enterOutput(const QString& path, const ToolOutput& output, int exitCode, bool isVST2, bool fallbackFollows)
{
    const QString folder = QFileInfo(path).absolutePath();
    for (SVSTiInfo instrument : output.instruments) {
        instrument.path = path;
        instrument.isVST2 = isVST2;
        // A name is a file name here; one holding a slash would lead the
        // editor to a description file elsewhere.
        const bool nameIsFileName = !instrument.name.contains(QLatin1Char('/'));
        // For example a plug-in at /p/Synth.vst3 with instrument Lead gives
        // /p/Synth.vst3/Contents/Resources/Lead.vstxml.
        const QString inBundle = path + kResourceVSTXML + instrument.name + kExtensionVSTXML;
        if (nameIsFileName && QFileInfo::exists(inBundle)) m_results->descriptionFiles.insert(instrument.name, inBundle);
        // With exit 0 every instrument read is entered; with exit 2 only those with a description
        // file beside the plug-in, the others falling back to the finder's names.
        if (exitCode == 0) {
            m_results->records.append(instrument);
            continue;
        }
        const QString beside = folder + QLatin1Char('/') + instrument.name + kExtensionVSTXML;
        if (nameIsFileName && QFileInfo::exists(beside)) {
            m_results->records.append(instrument);
            m_results->descriptionFiles.insert(instrument.name, beside);
            if (!m_results->besideThePlugin.contains(instrument.name)) m_results->besideThePlugin.append(instrument.name);
        } else {
            entryVSTiPreset(path, isVST2);
        }
    }
    // A file cut short keeps its complete instruments and also lists the plug-in as not an
    // instrument.
    if (output.cutShort && !fallbackFollows) addNotSynthList(path);
}

bool Scan::entryVSTiPreset(const QString& path, bool isVST2)
{
    // Each name the finder gives becomes a record carrying only name, path and kind; no name means
    // false, and the caller decides what follows.
    const std::vector<std::string> names = m_finder.GetVSTiName(toNative(path));
    if (names.empty()) return false;
    for (const std::string& name : names) {
        SVSTiInfo instrument;
        instrument.name = QString::fromStdString(name);
        instrument.path = path;
        instrument.isVST2 = isVST2;
        m_results->records.append(instrument);
    }
    return true;
}

void Scan::lastResort(const QString& path, bool isVST2, bool fallbackFollows)
{
    if (fallbackFollows) return;
    if (!entryVSTiPreset(path, isVST2)) addNotSynthList(path);
}

void Scan::addNotSynthList(const QString& path)
{
    if (m_finder.AddNotSynthList(toNative(path))) {
        m_listedNotSynth = true;
        ++m_stats->notInstruments;
    }
}

} // namespace

bool scanPlugins(const ScanInput& input, ScanResults* results, ScanStats* stats, const ScanObserver& observer,
                 QString* error)
{
    ScanResults localResults;
    ScanStats localStats;
    QString localError;
    // Null out-parameters are replaced by locals, so a caller may pass null for any of them.
    ScanResults* out = results ? results : &localResults;
    ScanStats* counts = stats ? stats : &localStats;
    *out = ScanResults();
    *counts = ScanStats();
    // Results and stats were reset just above, so a caller's earlier contents never mix with this
    // scan's.
    Scan scan(input, out, counts, observer);
    return scan.run(error ? error : &localError);
}

} // namespace vstidb
