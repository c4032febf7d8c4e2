// What the window costs to paint: a panel laid out like the template editor
// (twelve knob displays and forty bound controls), repainted whole on a
// template switch, and the time from a value written on a MIDI thread to the
// control showing it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QPalette>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "editor/memory/MemBinding.h"
#include "editor/memory/MemControllerFactory.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/widgets/CFrame.h"
#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CSpinButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/CTextSlider.h"
#include "editor/widgets/skin/Skin.h"

namespace {

const char* const kKnobs[12] = {"knobA1", "knobB1", "knobC1", "knobD1", "knobA2", "knobB2",
                                "knobC2", "knobD2", "knobA3", "knobB3", "knobC3", "knobD3"};

QPixmap picture(const char* name, QSize fallback)
{
    QPixmap pixmap = Skin::pixmap(QString::fromLatin1(name));
    if (pixmap.isNull()) {
        pixmap = QPixmap(fallback);
        pixmap.fill(QColor(40, 40, 40));
    }
    return pixmap;
}

// The panel: per knob a frame with its name, its display name (bound line
// edit), its CC number (bound text slider) and its remote/CC switch (bound
// button); for the template its name, number, instrument and the on-line
// lamp. 4 × 12 + 4 = 52 controls, 40 of them bound.
struct KnobPanel {
    KnobPanel()
    {
        root.resize(442, 402);
        root.setBackgroundPixmap(picture("view.template.background", root.size()));
        const QPixmap knobFrame = picture("knob.frame", QSize(100, 70));
        const QPixmap halves = picture("button.remote", QSize(19, 54));
        for (int k = 0; k < 12; ++k) {
            auto* frame = new CFrame(&root);
            frame->setGeometry(8 + (k % 4) * 108, 80 + (k / 4) * 100, 100, 70);
            frame->setBackgroundPixmap(knobFrame);
            auto* label = new CText(QString::fromLatin1(kKnobs[k] + 4), frame);
            label->setGeometry(4, 2, 30, 12);
            auto* name = new CLineEdit(frame);
            name->setGeometry(4, 16, 92, 14);
            name->setNamedAddress(QString::fromLatin1(kKnobs[k]) + "/displayName");
            auto* cc = new CTextSlider(frame);
            cc->setGeometry(4, 34, 40, 14);
            cc->setNamedAddress(QString::fromLatin1(kKnobs[k]) + "/ccNumber");
            sliders[k] = cc;
            auto* button = new COnOffButton(frame);
            button->setGeometry(56, 34, 40, 16);
            button->setCombinedImage(halves);
            button->setNamedAddress(QString::fromLatin1(kKnobs[k]) + "/displayFormat");
        }
        auto* templateName = new CLineEdit(&root);
        templateName->setGeometry(60, 10, 200, 16);
        templateName->setNamedAddress("templateName");
        auto* number = new CSpinButton(&root);
        number->setGeometry(270, 10, 20, 20);
        number->setCombinedImage(picture("spin.templateNumber", QSize(20, 60)));
        number->setNamedAddress("currentTemplateNumber");
        auto* instrument = new CLineEdit(&root);
        instrument->setGeometry(60, 40, 200, 16);
        instrument->setNamedAddress("vstiName");
        auto* online = new COnOffButton(&root);
        online->setGeometry(400, 10, 16, 16);
        online->setCombinedImage(picture("lamp.online", QSize(16, 32)));
        online->setNamedAddress("isOnline");

        createMemProxyController(&factory, &root);
        assignBank(&root, 0);
        assignTemplate(&root, 0);
        for (int t = 0; t < 50; ++t)
            for (int k = 0; k < 12; ++k)
                api.setParam(ParamAddress(0, t, k, 1), static_cast<long>((t + k) % 128));
        root.show();
        QApplication::processEvents();
    }

    RemoteMemAPI api;
    MemControllerFactory factory{&api};
    CFrame root;
    CTextSlider* sliders[12] = {};
};

// A template switch: every bound control reads its new value and the whole
// panel is painted again at once.
void BM_TemplateSwitchRepaint(benchmark::State& state)
{
    Skin::installFonts();
    KnobPanel panel;
    int templ = 0;
    for (auto _ : state) {
        templ = (templ + 1) % 50;
        assignTemplate(&panel.root, templ);
        panel.root.repaint();
    }
    state.counters["rebuilds/knob"] = benchmark::Counter(
        panel.sliders[0]->doubleBuffer().rebuildCount(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TemplateSwitchRepaint)->Unit(benchmark::kMillisecond);

// Every picture drawn again, the background included (as after a change of
// screen or palette), and the panel painted.
void BM_FullRepaintEveryPicture(benchmark::State& state)
{
    Skin::installFonts();
    KnobPanel panel;
    QPalette palettes[2] = {panel.root.palette(), panel.root.palette()};
    palettes[1].setColor(QPalette::ToolTipText, QColor(1, 2, 3));
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        panel.root.setPalette(palettes[flip]);
        panel.root.repaint();
    }
    state.counters["rebuilds/knob"] = benchmark::Counter(
        panel.sliders[0]->doubleBuffer().rebuildCount(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullRepaintEveryPicture)->Unit(benchmark::kMillisecond);

// Nothing changed: a paint only copies the pictures back.
void BM_RepaintUnchanged(benchmark::State& state)
{
    Skin::installFonts();
    KnobPanel panel;
    for (auto _ : state)
        panel.root.repaint();
}
BENCHMARK(BM_RepaintUnchanged)->Unit(benchmark::kMillisecond);

// A value arrives from the keyboard: written into memory on another thread
// (as the MIDI input does), then carried to the interface thread, read by
// the control and painted. Measured from the write to the end of the paint,
// with the interface thread waiting in its event loop as it does in use.
void BM_MidiWriteToPaint(benchmark::State& state)
{
    Skin::installFonts();
    KnobPanel panel;
    CTextSlider* slider = panel.sliders[5];

    std::mutex mutex;
    std::condition_variable wake;
    int request = 0;
    bool quit = false;
    std::chrono::steady_clock::time_point written;
    std::thread midi([&] {
        int served = 0;
        for (;;) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return quit || request != served; });
            if (quit)
                return;
            served = request;
            written = std::chrono::steady_clock::now();
            panel.api.setParam(ParamAddress(0, 0, 5, 1), static_cast<long>(served % 128));
        }
    });

    struct PaintWatch : QObject {
        QEventLoop* loop = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Quit after the paint has been handled, not before it.
            if (e->type() == QEvent::Paint && loop)
                QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
            return false;
        }
    } watch;
    slider->installEventFilter(&watch);

    int value = panel.api.getParam(ParamAddress(0, 0, 5, 1)).getCurrentValue();
    for (auto _ : state) {
        QEventLoop loop;
        watch.loop = &loop;
        value = (value + 1) % 128;
        {
            std::lock_guard lock(mutex);
            request = value == 0 ? 128 : value;
        }
        wake.notify_one();
        loop.exec();
        const auto painted = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point start;
        {
            std::lock_guard lock(mutex);
            start = written;
        }
        watch.loop = nullptr;
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    wake.notify_one();
    midi.join();
}
BENCHMARK(BM_MidiWriteToPaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
