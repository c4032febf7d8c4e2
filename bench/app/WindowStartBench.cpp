// From process start to the first painted window, offscreen: the editor in
// picture mode (no keyboard on the virtual MIDI service, so it settles at
// its first paint) beside a bare widget program showing one empty window.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void runProgram(benchmark::State& state, const QString& program, bool editor)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZENO_MIDI_BACKEND"), QStringLiteral("virtual"));
    // The window's start, not a scan of the plug-ins this machine happens to
    // have (that has its own benchmark).
    for (const char* var : {"VST_PATH", "LXVST_PATH", "VST3_PATH"})
        env.insert(QLatin1String(var), home.filePath(QStringLiteral("no-plug-ins")));
    // An uncompressed picture: both programs then spend the same little time
    // writing it, and what is measured is the start.
    const QString picture = home.filePath(QStringLiteral("window.bmp"));
    const QStringList args = editor ? QStringList{QStringLiteral("--snapshot"), picture} : QStringList{picture};
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, args);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the program did not write its picture");
            return;
        }
    }
}

void BM_EditorStartToPaintedWindow(benchmark::State& state)
{
    runProgram(state, QStringLiteral(ZENO_EDITOR_PROGRAM), true);
}
BENCHMARK(BM_EditorStartToPaintedWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_BareQtStartToPaintedWindow(benchmark::State& state)
{
    runProgram(state, QStringLiteral(ZENO_BARE_PROGRAM), false);
}
BENCHMARK(BM_BareQtStartToPaintedWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
