/*
 * Shared machinery for the keyboard commands: the interrupt flag, helpers that read parameters and
 * load bank files, a diagnosis of a missing MIDI service, and Session. A Session chooses the
 * backend, finds the keyboard and opens its ports in connect(), which must come before
 * synchronise() and flush(). api() builds the RemoteMemAPI on first use, with a route provider
 * that shares the session's tally and clock. Each wait runs a local event loop on that clock,
 * limited in time, and a timer checks the interrupt flag every 100 ms.
 */
#include "remote/RemoteSession.h"

#include "remote/WatchedRoutes.h"

#include "editor/file/EditorFile.h"
#include "editor/memory/ParamAddress.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/midi/MIDIBackendRegistry.h"
#include "editor/protocol/ConnectionWatcher.h"
#include "editor/protocol/MessageEncoder.h"
#include "editor/protocol/sync/KeyboardSync.h"
#include "shared/clock/ClockTimer.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>

#include <atomic>

namespace remote {

namespace {

// Set by requestInterrupt and read by the polls below; it stays set until clearInterrupt.
std::atomic<bool> g_interrupt{false};
// An interrupt is noticed within about this much clock time of being requested.
constexpr int kInterruptPollMs = 100;
const char* const kSequencerDevice = "/dev/snd/seq";

// An unregistered backend counts as not answering; a registered one without a probe counts as
// answering.
bool serviceAnswers(ZenoMIDI::Backend backend)
{
    for (const auto& ops : ZenoMIDI::registeredBackends()) {
        if (ops.kind == backend) return ops.probe ? ops.probe() : true;
    }
    return false;
}

} // namespace

void requestInterrupt()
{
    g_interrupt = true;
}

void clearInterrupt()
{
    g_interrupt = false;
}

bool interrupted()
{
    return g_interrupt.load();
}

// Maps a failure to 130 when the user asked to stop, else to 3.
int failedRun()
{
    return interrupted() ? ExitInterrupted : ExitKeyboardFailed;
}

QString text(RemoteMemAPI& api, int bank, int t, int controller, int parameter)
{
    return api.getParamQString(ParamAddress(bank, t, controller, parameter));
}

int number(RemoteMemAPI& api, int bank, int t, int controller, int parameter)
{
    return api.getParam(ParamAddress(bank, t, controller, parameter)).getCurrentValue();
}

// Compares the stored copy of template `t` with its edit-buffer copy.
bool templatesEqual(RemoteMemAPI& api, int t)
{
    return api.getTemplateData(kStoredBank, t) == api.getTemplateData(kEditBank, t);
}

bool loadBankFile(RemoteMemAPI& api, const QString& path, QTextStream& err)
{
    QString error;
    // The file-edit flag is kept from being raised during the load and allowed again afterwards,
    // whether the load succeeds or not.
    api.denyToRaiseFileEditFlag();
    const bool loaded = EditorFile::load(&api, kStoredBank, path, true, &error);
    api.allowToRaiseFileEditFlag();
    if (!loaded) err << "zeno-remote: " << path << ": " << error << "\n";
    return loaded;
}

// Empty when the service looks present, which lets connect() report a missing keyboard instead.
QString missingServiceCause(ZenoMIDI::Backend backend)
{
    const QString noJack = QStringLiteral(
        "no JACK server is running — start one, e.g. `jackd -d dummy`, or run under PipeWire's JACK");
    const QString noAlsa = QStringLiteral(
        "no ALSA sequencer on this machine (/dev/snd/seq is missing — load the snd-seq module)");
    // Tells a missing sequencer device from one that exists but does not answer the probe.
    auto alsaCause = [&]() -> QString {
        if (!QFileInfo::exists(QLatin1String(kSequencerDevice))) return noAlsa;
        if (!serviceAnswers(ZenoMIDI::Backend::Alsa)) {
            return QStringLiteral("the ALSA sequencer /dev/snd/seq does not open — check its permissions");
        }
        return QString();
    };
    switch (backend) {
    case ZenoMIDI::Backend::Jack:
        return serviceAnswers(backend) ? QString() : noJack;
    case ZenoMIDI::Backend::Alsa:
        return alsaCause();
    // Only the backends compiled into this build are examined; if all of them look fine, a general
    // message is given.
    case ZenoMIDI::Backend::None: {
        // The automatic choice found no service at all: say what each
        // service of this build lacks.
        QStringList causes;
        if (ZenoMIDI::isCompiled(ZenoMIDI::Backend::Alsa)) {
            const QString cause = alsaCause();
            if (!cause.isEmpty()) causes << cause;
        }
        if (ZenoMIDI::isCompiled(ZenoMIDI::Backend::Jack) && !serviceAnswers(ZenoMIDI::Backend::Jack)) {
            causes << noJack;
        }
        if (causes.isEmpty()) return QStringLiteral("no MIDI service is available");
        return QStringLiteral("no MIDI service: ") + causes.join(QStringLiteral("; "));
    }
    case ZenoMIDI::Backend::Virtual:
        break;
    }
    return QString();
}

Session::Session(const Options& options, QTextStream& err, zeno::Clock& clock)
    : m_options(options), m_err(err), m_clock(clock)
{
}

Session::~Session()
{
    // The sync object is built on the api, so it is destroyed before the ports are closed.
    m_sync.reset();
    if (m_api) m_api->deleteMIDIComunicationRoute();
}

bool Session::chooseBackend()
{
    // Runs once per session; later calls return true without choosing again.
    if (m_backendChosen) return true;
    m_backendChosen = true;
    if (m_options.backend.isEmpty()) {
        ZenoMIDI::selectAutomaticBackend();
        return true;
    }
    // parseArguments() accepts only the backends of this build.
    ZenoMIDI::Backend backend;
    return ZenoMIDI::backendFromName(m_options.backend, &backend) && ZenoMIDI::selectBackend(backend);
}

RemoteMemAPI& Session::api()
{
    if (!m_api) {
        m_api = std::make_unique<RemoteMemAPI>();
        // The route provider shares the session's tally and clock, so the transfer counts and
        // every link wait stay with this session.
        m_api->setRouteProvider(std::make_unique<WatchedRoutes>(m_tally, ConnectionWatcher::kDefaultPeriodMs, m_clock));
    }
    return *m_api;
}

KeyboardPortSets Session::keyboards()
{
    return findKeyboardPortSets(api().getInputPortList(), api().getOutputPortList());
}

int Session::connect()
{
    if (!chooseBackend()) return ExitUsage;
    const KeyboardPortSets sets = keyboards();
    // An empty port list is first explained by a missing service when one can be found.
    if (sets.ports.isEmpty()) {
        const QString cause = missingServiceCause(ZenoMIDI::activeBackend());
        if (!cause.isEmpty()) {
            m_err << "zeno-remote: " << cause << "\n";
        } else {
            m_err << "zeno-remote: no keyboard found on the MIDI service \""
                  << ZenoMIDI::backendName(ZenoMIDI::activeBackend())
                  << "\". Is it connected and switched on (or the simulator running)?\n";
        }
        return ExitNoKeyboard;
    }
    // The first keyboard found unless the user names one; a name is the base
    // name "ports" prints.
    int chosen = m_options.port.isEmpty() ? 0 : -1;
    for (int i = 0; i < sets.ports.size() && chosen < 0; ++i) {
        if (sets.ports[i].name == m_options.port) chosen = i;
    }
    if (chosen < 0) {
        m_err << "zeno-remote: no keyboard called \"" << m_options.port << "\"; found: ";
        QStringList names;
        for (const auto& p : sets.ports) names << QLatin1Char('"') + p.name + QLatin1Char('"');
        m_err << names.join(QStringLiteral(", ")) << "\n";
        return ExitNoKeyboard;
    }
    m_port = sets.ports[chosen];
    // Opens both inputs and the output of the chosen keyboard at once.
    if (!api().createMIDIComunicationRoute(m_port.watchInput, m_port.dataInput, m_port.output)) {
        m_err << "zeno-remote: the MIDI ports of \"" << m_port.name << "\" could not be opened\n";
        return ExitPortOpen;
    }
    return ExitOk;
}

bool Session::synchronise(bool sendEditorData, bool editBuffersOnly)
{
    // A new sync object on each call replaces the one before it.
    m_sync = std::make_unique<KeyboardSync>(&api(), m_clock);
    if (m_options.timeoutSeconds > 0) {
        // One option sets both time-outs: --timeout 5 gives 5000 ms each.
        m_sync->setTimeouts(m_options.timeoutSeconds * 1000, m_options.timeoutSeconds * 1000);
    }
    QEventLoop loop;
    bool succeeded = false;
    bool ended = false;
    int lastShown = -1;
    // `ended` covers a sync that finishes inside start(): exec() is then skipped, because a quit
    // before exec() would not end the loop.
    QObject::connect(m_sync.get(), &KeyboardSync::finished, &loop, [&](bool ok) {
        succeeded = ok;
        ended = true;
        loop.quit();
    });
    bool lineOpen = false;
    QObject::connect(m_sync.get(), &KeyboardSync::progress, &loop, [&](int done, int total) {
        // Progress is for a person watching: one line counting up on a
        // terminal, nothing in a log or a pipe.
        if (!m_options.progress || m_options.quiet || total <= 0 || done == lastShown) return;
        lastShown = done;
        const bool receiving = m_sync->phase() == KeyboardSync::Phase::Receiving;
        m_err << "\r" << (receiving ? "receiving from " : "sending to ") << m_port.name << ": " << done << "/" << total
              << " templates";
        // The line stays open below the total and is closed at the total, or after the loop if the
        // sync stopped short.
        lineOpen = done < total;
        if (!lineOpen) m_err << "\n";
        m_err.flush();
    });
    // A new phase resets the count, so its first value is shown even if it equals the last one of
    // the phase before.
    QObject::connect(m_sync.get(), &KeyboardSync::phaseChanged, &loop, [&](KeyboardSync::Phase) { lastShown = -1; });
    zeno::ClockTimer interruptWatch(m_clock);
    QObject::connect(&interruptWatch, &zeno::ClockTimer::timeout, &loop, [&] {
        // On an interrupt the sync is cancelled; ending the loop is left to its finished signal.
        if (interrupted()) m_sync->cancel();
    });
    interruptWatch.start(kInterruptPollMs, false);
    m_sync->start(sendEditorData, editBuffersOnly);
    if (!ended) loop.exec();
    if (lineOpen) m_err << "\n";
    // The sync's own message explains the failure; a success prints nothing here.
    if (!succeeded) m_err << "zeno-remote: " << m_sync->message() << "\n";
    return succeeded;
}

bool Session::flush()
{
    // The keyboard answers a request for its current template only after the
    // messages before it; once the answer is back nothing of ours is left in
    // a MIDI queue that closing the ports would throw away. A request or an
    // answer lost on a busy MIDI server is asked again after the link's
    // quiet time, a few times, within the usual wait.
    auto* encoder = dynamic_cast<MessageEncoder*>(api().getEncoder());
    // Without a MessageEncoder no request can be sent, and the flush counts as failed.
    if (!encoder) return false;
    QEventLoop loop;
    bool answered = false;
    QObject::connect(&api(), &RemoteMemAPI::notifiedCurrentTemplateNumber, &loop, [&] {
        answered = true;
        loop.quit();
    });
    zeno::ClockTimer limit(m_clock);
    QObject::connect(&limit, &zeno::ClockTimer::timeout, &loop, &QEventLoop::quit);
    // `limit` bounds all the tries together; `again` ends a single try after the link's quiet
    // time.
    limit.start(waitMs(), true);
    zeno::ClockTimer again(m_clock);
    QObject::connect(&again, &zeno::ClockTimer::timeout, &loop, &QEventLoop::quit);
    for (int sends = 1; !answered; ++sends) {
        if (!encoder->enququeTemplateNumberReq() || !encoder->sendMessage(nullptr)) return false;
        // The answer may already have come back during sendMessage.
        if (answered) break;
        // The last request's answer may come as late as the wait allows.
        const bool last = sends >= AnswerLedger::kMaxSends;
        if (!last) again.start(api().linkQuietMs(), true);
        // wait() also stops on its own full wait limit or on an interrupt.
        wait(loop);
        again.stop();
        // Stops after the last permitted send, once the overall limit has passed, or on an
        // interrupt.
        if (last || !limit.isActive() || interrupted()) break;
    }
    // The tally records the flush only when the keyboard answered.
    if (answered) m_tally.noteFlushed();
    return answered;
}

int Session::waitMs() const
{
    // 10 s unless set: --timeout 3 gives 3000 ms.
    return (m_options.timeoutSeconds > 0 ? m_options.timeoutSeconds : 10) * 1000;
}

// Runs `loop` until something quits it, the session's wait time passes, or an interrupt is seen at
// the next 100 ms check.
void Session::wait(QEventLoop& loop)
{
    zeno::ClockTimer limit(m_clock);
    zeno::ClockTimer interruptWatch(m_clock);
    QObject::connect(&limit, &zeno::ClockTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&interruptWatch, &zeno::ClockTimer::timeout, &loop, [&loop] {
        if (interrupted()) loop.quit();
    });
    limit.start(waitMs(), true);
    interruptWatch.start(kInterruptPollMs, false);
    loop.exec();
}

} // namespace remote
