// zeno-remote plugins: the editor's plug-in scan without its window. The
// same database, the same not-instrument list, the same lock on the data
// folder, so a scan here spares the editor its own.
#include "remote/RemoteCommands.h"

#include "editor/app/EditorFolders.h"
#include "editor/vstidb/DAWDetection.h"
#include "editor/vstidb/VSTiInfo.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace remote {

namespace {

// All but the last element, joined: ["Filter", "Env", "Attack"] gives "Filter / Env"; a
// one-element or empty path gives an empty group.
QString groupText(const QStringList& namePath)
{
    return namePath.mid(0, namePath.size() - 1).join(QStringLiteral(" / "));
}

// One listed instrument: its name and its file record from the scan tables.
struct Instrument {
    QString name;
    VSTiFileInfo file;
};

// The scanned instruments in the editor's order, without the built-in
// pseudo-instruments.
QList<Instrument> scannedInstruments(const VSTiInfo& info)
{
    QList<Instrument> list;
    for (const QString& name : info.getVSTiList()) {
        const auto it = info.tables().fileRecords.constFind(name);
        // Names with no file record are left out too, not only those whose version is 0.
        if (it != info.tables().fileRecords.cend() && it->version != 0)
            list.append({name, *it});
    }
    return list;
}

void printText(const VSTiInfo& info, const QList<Instrument>& instruments, QTextStream& out)
{
    for (const Instrument& instrument : instruments) {
        // One header line per instrument, then one indented line per parameter with its full path.
        out << instrument.name << "  [" << info.getVSTiExtensionNameFromVSTiName(instrument.name) << "]  VST "
            << instrument.file.version << "  " << instrument.file.path << "\n";
        for (const VSTiParameter& p : info.getVSTiParameterList(instrument.name)) {
            out << "    " << p.remoteTagID << "  " << p.namePath.join(QStringLiteral(" / ")) << "\n";
        }
    }
}

void printJson(const VSTiInfo& info, const QList<Instrument>& instruments, QTextStream& out)
{
    QJsonArray array;
    for (const Instrument& instrument : instruments) {
        QJsonArray parameters;
        for (const VSTiParameter& p : info.getVSTiParameterList(instrument.name)) {
            // The last path element is the name; value() returns an empty string when the path is
            // empty.
            parameters.append(QJsonObject{{QStringLiteral("id"), p.remoteTagID},
                                          {QStringLiteral("name"), p.namePath.value(p.namePath.size() - 1)},
                                          {QStringLiteral("group"), groupText(p.namePath)}});
        }
        array.append(QJsonObject{{QStringLiteral("name"), instrument.name},
                                 {QStringLiteral("shortName"), info.getVSTiExtensionNameFromVSTiName(instrument.name)},
                                 {QStringLiteral("path"), instrument.file.path},
                                 {QStringLiteral("version"), instrument.file.version},
                                 {QStringLiteral("parameters"), parameters}});
    }
    out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

} // namespace

int runPlugins(const Options& options, QTextStream& out, QTextStream& err)
{
    QDir appData = getAppDataDirectory();
    // The scan's database and lock live in this folder, so nothing can go on without it.
    if (!appData.mkpath(QStringLiteral("."))) {
        err << "zeno-remote: the data folder \"" << appData.absolutePath() << "\" cannot be created\n";
        return ExitUsage;
    }
    VSTiInfo info(getExecuteDirectory(), getInitialDirectory(), appData);
    // Only a user-named edition is checked against the installed list; the default Linux edition
    // is taken as it is.
    const QString daw = options.daw.isEmpty() ? vstidb::linuxEditionName() : options.daw;
    const QStringList installed = info.getDAWList();
    if (!options.daw.isEmpty() && !installed.contains(daw)) {
        err << "zeno-remote: the host edition \"" << daw << "\" is not installed here";
        if (!installed.isEmpty())
            err << " (installed: " << installed.join(QStringLiteral(", ")) << ")";
        err << "\n";
        return ExitUsage;
    }
    // A full scan already forgets the not-instrument list with the database, so --update adds
    // nothing to it.
    if (options.fullScan)
        info.initializeDatabase();
    else if (options.update)
        info.clearNotSynthList();

    const bool showProgress = options.progress && !options.quiet;
    bool progressShown = false;
    // Connected before selectDAW and analyzeVSTi so that every progress signal of the scan is
    // caught; "\r" rewrites one line, and the trailing spaces cover digits left from a longer
    // earlier count.
    QObject::connect(&info, &VSTiInfo::scanProgress, [&](int done, int total) {
        if (!showProgress || total <= 0)
            return;
        err << "\rexamining plug-ins: " << done << "/" << total << "   ";
        err.flush();
        progressShown = true;
    });
    info.selectDAW(daw);
    const QString notice = info.databaseNotice();
    if (!notice.isEmpty())
        err << "zeno-remote: " << notice << "\n";
    const bool scanned = info.analyzeVSTi();
    info.entryVSTiParameter();
    // Closes the progress line so the next message starts on a line of its own.
    if (progressShown)
        err << "\n";
    const QString error = info.scanError();
    // A failed scan with no message still fails; the printed line may then carry no cause.
    if (!scanned || !error.isEmpty()) {
        err << "zeno-remote: " << error << "\n";
        return ExitUsage;
    }

    const QList<Instrument> instruments = scannedInstruments(info);
    if (options.json)
        printJson(info, instruments, out);
    else
        printText(info, instruments, out);
    const vstidb::ScanStats stats = info.scanStats();
    // The counts go to the error stream, so the output stays a plain listing or a valid JSON
    // document.
    err << "examined " << stats.examined << ", unchanged " << stats.unchanged << ", not instruments "
        << stats.notInstruments << ", failed " << stats.failed << "\n";
    return ExitOk;
}

} // namespace remote
