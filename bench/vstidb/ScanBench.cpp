// The first scan of the installed Debian plug-ins (the tool started once per
// plug-in, its own process group, output file read) next to the same tool
// started bare on the same plug-ins one after the other; and the rescan of
// the unchanged set, which starts nothing.

#include "editor/vstidb/PluginScan.h"
#include "editor/vstidb/ToolProcess.h"
#include "shared/filesearch/VSTiPathFinder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const QStringList kVST2Folders = {QStringLiteral("/usr/lib/vst"), QStringLiteral("/usr/lib/lxvst")};
const QStringList kVST3Folders = {QStringLiteral("/usr/lib/vst3")};

vstidb::ScanInput inputFor(const QString& appDataDir)
{
    vstidb::ScanInput input;
    input.appDataDir = appDataDir;
    input.vst2Folders = kVST2Folders;
    input.vst3Folders = kVST3Folders;
    input.env.toolPath = QStringLiteral(VIF_TOOL_PATH);
    input.env.componentsFolder = appDataDir + QStringLiteral("/no-components");
    return input;
}

// The plug-ins a first scan examines: everything found, nothing left out.
QStringList allPlugins()
{
    QStringList paths;
    CVSTiPathFinder finder{std::string()};
    for (const bool isVST2 : {false, true}) {
        std::vector<std::string> folders;
        for (const QString& folder : isVST2 ? kVST2Folders : kVST3Folders) folders.push_back(folder.toStdString() + "/");
        std::vector<std::string> found;
        finder.SearchAllFiles(folders, &found, isVST2);
        for (const std::string& path : found) paths.append(QString::fromStdString(path));
    }
    return paths;
}

void FirstScan(benchmark::State& state)
{
    vstidb::ScanStats stats;
    for (auto _ : state) {
        QTemporaryDir data;
        vstidb::ScanResults results;
        QString error;
        if (!vstidb::scanPlugins(inputFor(data.path()), &results, &stats, {}, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.counters["plugins"] = stats.examined;
    state.counters["tool_runs"] = stats.childProcesses;
}

void BareToolRuns(benchmark::State& state)
{
    const QStringList plugins = allPlugins();
    for (auto _ : state) {
        QTemporaryDir data;
        const QString output = data.filePath(QStringLiteral("out.txt"));
        for (const QString& plugin : plugins) {
            QProcess::execute(QStringLiteral(VIF_TOOL_PATH), {plugin, output});
            QFile::remove(output);
        }
    }
    state.counters["tool_runs"] = double(plugins.size());
}

void Rescan(benchmark::State& state)
{
    QTemporaryDir data;
    vstidb::ScanResults first;
    vstidb::ScanStats stats;
    QString error;
    vstidb::ScanInput input = inputFor(data.path());
    if (!vstidb::scanPlugins(input, &first, &stats, {}, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (const auto& record : first.records)
        input.knownRecords.insert(record.name, VSTiFileInfo{record.path, record.isVST2 ? 2 : 3});
    for (auto _ : state) {
        vstidb::ScanResults results;
        vstidb::scanPlugins(input, &results, &stats, {}, &error);
    }
    state.counters["tool_runs"] = stats.childProcesses;
    state.counters["unchanged"] = stats.unchanged;
}

// What one run costs beyond the program itself: a run as the scan makes it
// (own process group, death signal, group killed at the end) and a bare one.
void ScanToolRunOfTrue(benchmark::State& state)
{
    for (auto _ : state) vstidb::runTool(QStringLiteral("/bin/true"), {}, 60000);
}

void BareRunOfTrue(benchmark::State& state)
{
    for (auto _ : state) QProcess::execute(QStringLiteral("/bin/true"), {});
}

BENCHMARK(ScanToolRunOfTrue)->Unit(benchmark::kMillisecond);
BENCHMARK(BareRunOfTrue)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareToolRuns)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Rescan)->Unit(benchmark::kMillisecond);

} // namespace
