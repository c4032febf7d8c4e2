// Switching the template the editor shows: the number control changes, the
// view re-addresses its controls and the twelve knobs' watchers, writes the
// twelve display texts again and is painted whole.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "editor/widgets/CSpinButton.h"
#include "editor/widgets/skin/Skin.h"
#include "tests/app/TemplateStandInWindow.h"

namespace {

void fill(RemoteMemAPI& api)
{
    for (int t = 0; t < 50; ++t) {
        api.setParam(ParamAddress(0, t, 13, -1), QStringLiteral("Template %1").arg(t));
        api.setParam(ParamAddress(0, t, 14, -1), 1L);
        for (int k = 0; k < 12; ++k) {
            api.setParam(ParamAddress(0, t, k, 1), static_cast<long>((t + k) % 128));
            // Every other name is too long for its knob, so trimming is paid.
            api.setParam(ParamAddress(0, t, k, 0), (k & 1) ? QStringLiteral("Long Name %1 %2").arg(t).arg(k)
                                                           : QStringLiteral("K%1").arg(k));
        }
    }
}

void BM_TemplateViewSwitch(benchmark::State& state)
{
    Skin::installFonts();
    templatetest::StandInWindow window;
    EditorTemplate* view = window.makeView();
    fill(*window.api);
    view->show();
    QApplication::processEvents();
    CSpinButton* number = view->form().btnTemplateNumber;
    int templ = 0;
    for (auto _ : state) {
        templ = (templ + 1) % 50;
        number->setValue(templ);
        view->repaint();
    }
    if (view->getCurrentTemplateNumber() != templ)
        state.SkipWithError("the view did not follow the template number");
}
BENCHMARK(BM_TemplateViewSwitch)->Unit(benchmark::kMillisecond);

// The same switch made by the keyboard: the number arrives in memory.
void BM_TemplateViewSwitchFromMemory(benchmark::State& state)
{
    Skin::installFonts();
    templatetest::StandInWindow window;
    EditorTemplate* view = window.makeView();
    fill(*window.api);
    view->show();
    QApplication::processEvents();
    int templ = 0;
    for (auto _ : state) {
        templ = (templ + 1) % 50;
        window.api->setParam(ParamAddress(0, 52, -1, -1), static_cast<long>(templ));
        view->repaint();
    }
    if (view->getCurrentTemplateNumber() != templ)
        state.SkipWithError("the view did not follow the template number");
}
BENCHMARK(BM_TemplateViewSwitchFromMemory)->Unit(benchmark::kMillisecond);

} // namespace
