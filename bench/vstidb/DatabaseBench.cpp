// Loading the database at a host change and writing it after a scan: 200
// instruments of about 100 parameters each in ten groups, half of them
// single-file plug-ins, half bundles, every one measured on the load.
#include "editor/vstidb/DatabaseFile.h"
#include "editor/vstidb/DatabaseReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The load check and the item counts compare against these sizes.
constexpr int InstrumentCount = 200;
constexpr int ParameterCount = 100;

// Makes the parent folders first. When the file cannot be opened nothing is written, and no error
// is raised.
void writeFile(const QString& path, int bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(bytes, 'x'));
}

// Even-numbered instruments get one .so file under vst/ and record kind 2. Odd-numbered ones get a
// .vst3 folder holding three files and record kind 3. Sizes of 4096 + i and 8192 + i give every
// plug-in a different size for the load to measure.
VSTiTables makeTables(const QDir& dir)
{
    VSTiTables tables;
    for (int i = 0; i < InstrumentCount; ++i) {
        const QString name = QString("Instrument %1").arg(i);
        QString path;
        if (i % 2 == 0) {
            path = dir.filePath(QString("vst/instrument%1.so").arg(i));
            writeFile(path, 4096 + i);
        } else {
            path = dir.filePath(QString("vst3/Instrument %1.vst3").arg(i));
            writeFile(path + "/Contents/x86_64-linux/Instrument.so", 8192 + i);
            writeFile(path + "/Contents/Resources/moduleinfo.json", 512);
            writeFile(path + "/Contents/Resources/Snapshots/snapshot.png", 2048);
        }
        QList<VSTiParameter> parameters;
        VSTiParameterMap map;
        for (int p = 0; p < ParameterCount; ++p) {
            // A "0" followed by i × 1000 + p in lowercase hex, padded to 8 digits. For i = 1, p =
            // 5 that is 1005 = 0x3ed, giving "0000003ed".
            const QString id = QString("0%1").arg(i * 1000 + p, 8, 16, QChar('0'));
            // p / 10 puts the parameters in ten sections of ten.
            const QStringList namePath{QString("Section %1").arg(p / 10), QString("Parameter %1").arg(p)};
            parameters.append({id, namePath});
            map.insert(id, namePath);
        }
        tables.parameterLists.insert(name, parameters);
        tables.parameterMaps.insert(name, map);
        tables.fileRecords.insert(name, {path, i % 2 == 0 ? 2 : 3});
    }
    return tables;
}

void BM_LoadDatabase(benchmark::State& state)
{
    // The folder and everything in it are removed when the function returns.
    QTemporaryDir dir;
    const VSTiTables written = makeTables(QDir(dir.path()));
    const QString database = QDir(dir.path()).filePath(vstidb::DatabaseFileName);
    // With an argument of 2, another edition of the same size comes first
    // in the file, which the load reads past.
    if ((state.range(0) == 2 && !vstidb::writeParameterListDatabase(database, "Solvang 5", written))
        || !vstidb::writeParameterListDatabase(database, "Cantor Pro 7", written)) {
        // Returning before the loop means no iteration runs on a missing file.
        state.SkipWithError("the database could not be written");
        return;
    }
    // A single tables object is filled by every load.
    VSTiTables tables;
    for (auto _ : state) {
        const vstidb::DatabaseLoad load = vstidb::createParameterListFromDatabase(database, "Cantor Pro 7", &tables);
        // Every one of the 200 written instruments must come back.
        if (load.taken != InstrumentCount)
            state.SkipWithError("not every instrument was taken over");
    }
    // With argument 2 the file holds two editions of the same size.
    state.counters["bytes"] = double(QFileInfo(database).size());
    state.SetItemsProcessed(state.iterations() * InstrumentCount);
}
// 1 loads a file with one edition, 2 a file where another edition comes first.
BENCHMARK(BM_LoadDatabase)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The reading alone, without the plug-ins' measuring: 0 with the general XML
// reader, 1 with the fast tokenizer the load tries first.
void BM_ReadDatabase(benchmark::State& state)
{
    QTemporaryDir dir;
    const VSTiTables written = makeTables(QDir(dir.path()));
    const QString database = QDir(dir.path()).filePath(vstidb::DatabaseFileName);
    if (!vstidb::writeParameterListDatabase(database, "Cantor Pro 7", written)) {
        state.SkipWithError("the database could not be written");
        return;
    }
    QFile file(database);
    // The file is read once, outside the timing. If it cannot be opened the data is empty and the
    // check below marks the run skipped.
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const auto tokens = state.range(0) == 1 ? vstidb::database::Tokens::Fast : vstidb::database::Tokens::General;
    for (auto _ : state) {
        const auto entries = vstidb::database::readDatabase(data, "Cantor Pro 7", tokens);
        // A failed read and a wrong instrument count are treated alike.
        if (!entries || entries->size() != size_t(InstrumentCount))
            state.SkipWithError("the database was not read");
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ReadDatabase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteDatabase(benchmark::State& state)
{
    QTemporaryDir dir;
    const VSTiTables tables = makeTables(QDir(dir.path()));
    const QString database = QDir(dir.path()).filePath(vstidb::DatabaseFileName);
    // The other edition is written first, unchecked, so every timed write goes to a file that
    // already holds it.
    vstidb::writeParameterListDatabase(database, "Solvang 5", tables);
    for (auto _ : state) {
        if (!vstidb::writeParameterListDatabase(database, "Cantor Pro 7", tables))
            state.SkipWithError("the database could not be written");
    }
    // Counts the 200 instruments written per iteration.
    state.SetItemsProcessed(state.iterations() * InstrumentCount);
}
BENCHMARK(BM_WriteDatabase)->Unit(benchmark::kMillisecond);

} // namespace
