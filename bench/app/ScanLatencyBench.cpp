// How long the interface thread is kept from its events while the editor
// scans the plug-ins installed on this machine: the longest gap between two
// ticks of a 1 ms timer from the scan panel's appearance until it is gone
// (target: 16 ms or less). Every iteration is a Full Scan, so every plug-in
// is examined, and the result entry at the end is included.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "editor/app/EditorMainWindow.h"
#include "editor/app/EditorParts.h"
#include "editor/app/EditorSettings.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/vstidb/DAWDetection.h"
#include "editor/vstidb/VSTiInfo.h"
#include "editor/widgets/OverlayHost.h"

namespace {

void BM_ScanInterfaceLatency(benchmark::State& state)
{
    ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual);
    QTemporaryDir data;
    EditorSettings settings;
    settings.store().clear();
    settings.setPortName(QStringLiteral("Not Assigned"));
    settings.setDAWName(vstidb::linuxEditionName());
    RemoteMemAPI api;
    EditorParts parts = defaultEditorParts();
    parts.vstiInfo = [&data](const QDir& resources, const QDir& initial, const QDir&) {
        return std::make_unique<VSTiInfo>(resources, initial, QDir(data.path()));
    };
    EditorMainWindow window(&api, false, parts);
    // The scan panel starts its scan once it is shown.
    window.show();
    OverlayHost* host = window.overlayHost();
    if (!window.vstiInfo()->getDAWList().contains(vstidb::linuxEditionName())) {
        state.SkipWithError("no plug-in folder on this machine");
        return;
    }
    auto waitForScan = [&]() -> qint64 {
        QElapsedTimer gap;
        qint64 longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.restart());
        });
        gap.start();
        tick.start(1);
        while (host->panel(OverlayPanel::AnalyzeVSTi)) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return longest;
    };
    waitForScan(); // the start-up scan
    qint64 worst = 0;
    int examined = 0;
    for (auto _ : state) {
        window.fileVSTiDatabaseFullScan();
        worst = std::max(worst, waitForScan());
        examined = window.vstiInfo()->scanStats().examined;
    }
    state.counters["longest_gap_ms"] = double(worst);
    state.counters["plugins_examined"] = examined;
}
BENCHMARK(BM_ScanInterfaceLatency)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
