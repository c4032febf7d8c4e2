// restore: a bank file sent to the keyboard as the editor sends it after
// opening a file, with a safety copy of what the keyboard held before and an
// account of what it holds afterwards, whether the restore ended, failed or
// was stopped.
#include "remote/RemoteFiles.h"
#include "remote/RemoteSession.h"

#include "editor/file/EditorFile.h"

#include <QTextStream>

namespace remote {

namespace {

// A path as a shell reads it back, whatever it contains.
QString quoted(const QString& path)
{
    QString text = path;
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString putBackCommand(const Options& options, const QString& safety, bool editBuffersOnly)
{
    QString command = QStringLiteral("zeno-remote restore");
    if (!options.backend.isEmpty()) command += QStringLiteral(" --backend ") + options.backend;
    if (!options.port.isEmpty()) command += QStringLiteral(" --port ") + quoted(options.port);
    if (editBuffersOnly) command += QStringLiteral(" --edit-buffers-only");
    return command + QLatin1Char(' ') + quoted(safety);
}

// What the keyboard holds after a send that did not run to its end.
void reportUnfinished(const Options& options, Session& session, const QString& safety, QTextStream& err)
{
    const TransferTally::Summary s = session.tally().summary();
    const QString& name = session.port().name;
    if (s.nothingSent()) {
        err << "zeno-remote: nothing reached " << name << ": it is unchanged (what it held is saved in "
            << quoted(safety) << ")\n";
        return;
    }
    err << "zeno-remote: " << name << " now holds: " << TransferTally::describe(s, options.editBuffersOnly) << "\n";
    err << "zeno-remote: what it held before is saved in " << quoted(safety)
        << "; to put it back: " << putBackCommand(options, safety, s.changedStored.empty()) << "\n";
}

} // namespace

int runRestore(const Options& options, QTextStream& out, QTextStream& err, zeno::Clock& clock)
{
    const QString path = options.args.value(0);
    // The whole file is read before the keyboard is touched: a bad file
    // changes nothing on it.
    {
        RemoteMemAPI check;
        if (!loadBankFile(check, path, err)) return ExitFile;
    }
    // So is the place of the safety copy: a restore that could not keep one
    // does not start.
    QString error;
    const QString safety = newRestoreBackupPath(error);
    if (safety.isEmpty()) {
        err << "zeno-remote: no safety copy of the keyboard can be kept: " << error << "\n";
        return ExitFile;
    }
    Session session(options, err, clock);
    if (int code = session.connect()) return code;
    const QString& name = session.port().name;

    // Everything a restore may change, received and kept first: the stored
    // templates, the edit buffers and the template shown.
    if (!session.synchronise(false, false)) {
        err << "zeno-remote: nothing was sent: " << name << " is unchanged\n";
        return failedRun();
    }
    RemoteMemAPI& api = session.api();
    if (!EditorFile::save(&api, kStoredBank, safety, &error)) {
        err << "zeno-remote: " << safety << ": " << error << "\n";
        err << "zeno-remote: nothing was sent: " << name << " is unchanged\n";
        return ExitFile;
    }
    pruneRestoreBackups();

    // Then as the editor goes on after opening a file: its data wins, and
    // the keyboard stores what it was sent to its flash memory. The store is
    // asked for once every dump is acknowledged: handed over together with
    // the dumps, it would push the second dump out before the keyboard had
    // acknowledged the first.
    if (!loadBankFile(api, path, err)) {
        err << "zeno-remote: nothing was sent: " << name << " is unchanged\n";
        return ExitFile;
    }
    // A Ctrl+C that came while the copy was being made stops the restore
    // before the first dump, not after it.
    if (interrupted()) {
        err << "zeno-remote: stopped before anything was sent: " << name << " is unchanged (what it holds is saved in "
            << quoted(safety) << ")\n";
        return ExitInterrupted;
    }
    session.tally().start();
    int code = ExitOk;
    if (!session.synchronise(true, options.editBuffersOnly)) {
        code = failedRun();
    } else if (!api.sendStoreToFlash()) {
        err << "zeno-remote: " << name << " could not be asked to store to flash\n";
        code = ExitKeyboardFailed;
    } else if (!session.flush()) {
        code = failedRun();
        err << "zeno-remote: " << (code == ExitInterrupted ? "stopped before " : "") << name
            << (code == ExitInterrupted ? " confirmed" : " did not confirm") << " the end of the transfer\n";
    }
    session.tally().stop();
    if (code != ExitOk) {
        reportUnfinished(options, session, safety, err);
        return code;
    }
    if (options.editBuffersOnly) {
        out << "Restored the edit buffers of " << path << " to " << name
            << ": 50 edit buffers and the template shown sent, the stored templates left as they were"
               " (--edit-buffers-only); stored to flash.\n";
    } else {
        out << "Restored " << path << " to " << name << ": 50 templates and 50 edit buffers sent and stored to flash.\n";
    }
    out << "What " << name << " held before is saved in " << quoted(safety)
        << "; to put it back: " << putBackCommand(options, safety, options.editBuffersOnly) << "\n";
    return ExitOk;
}

} // namespace remote
