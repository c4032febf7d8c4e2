// The ALSA sequencer backend through the backend suite. The set-up does not
// promise a sequencer: where /dev/snd/seq is missing the tests that need one
// are reported as skipped with that reason, and the test of a missing
// service runs instead.
#include "BackendConformance.h"

#include "editor/midi/alsa/PortAccessor.h"
#include "editor/midi/alsa/Service.h"

#include <QFileInfo>

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

// A sequencer client with kEchoPorts duplex ports "Port1".."Port5": what
// arrives at port n goes out to port n's subscribers.
class AlsaEcho {
public:
    // Opens a duplex client on the default sequencer, names it, and creates ports that can be
    // read, written and subscribed from both sides. If a port fails, it returns false before any
    // thread starts; the handle stays open until the destructor closes it.
    bool open(const QString& name, int ports)
    {
        if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
            return false;
        snd_seq_set_client_name(m_seq, name.toUtf8().constData());
        for (int i = 1; i <= ports; ++i) {
            const int port = snd_seq_create_simple_port(m_seq, QString("Port%1").arg(i).toUtf8().constData(),
                                                        SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                        SND_SEQ_PORT_TYPE_MIDI_GENERIC);
            if (port < 0)
                return false;
        }
        // Polls without blocking, sleeping 1 ms when nothing waits, so that m_quit is seen soon.
        // Each event is sent directly, not through a queue, to the subscribers of the port it
        // arrived at.
        m_thread = std::thread([this] {
            while (!m_quit) {
                snd_seq_event_t* event = nullptr;
                if (snd_seq_event_input_pending(m_seq, 1) <= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                if (snd_seq_event_input(m_seq, &event) < 0 || !event)
                    continue;
                snd_seq_ev_set_source(event, event->dest.port);
                snd_seq_ev_set_subs(event);
                snd_seq_ev_set_direct(event);
                snd_seq_event_output_direct(m_seq, event);
            }
        });
        return true;
    }
    // The thread uses m_seq, so it is stopped and joined before the handle closes.
    ~AlsaEcho()
    {
        m_quit = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_seq)
            snd_seq_close(m_seq);
    }

private:
    snd_seq_t* m_seq = nullptr;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

// Empty when the sequencer can be used; otherwise the reason the tests report for their skip.
std::string sequencerMissing()
{
    if (!QFileInfo::exists("/dev/snd/seq"))
        return "no ALSA sequencer device (/dev/snd/seq) on this machine";
    if (!AlsaMIDIService::deviceOpens())
        return "the ALSA sequencer device (/dev/snd/seq) does not open";
    return {};
}

class AlsaHarness final : public MidiBackendHarness {
public:
    ZenoMIDI::Backend backend() const override { return ZenoMIDI::Backend::Alsa; }
    std::string missing() const override { return sequencerMissing(); }
    bool promised() const override { return false; }
    // Handles start at 1, so 0 can report a failed open. Unplugging destroys the echo, which stops
    // its thread and closes its client.
    int plugEcho(const QString& name) override
    {
        auto echo = std::make_unique<AlsaEcho>();
        if (!echo->open(name, kEchoPorts))
            return 0;
        m_devices[m_next] = std::move(echo);
        return m_next++;
    }
    void unplug(int device) override { m_devices.erase(device); }
    // A duplex port is both a source and a destination.
    QString sourceIdentifier(const QString& name, int k) const override { return QString("%1 Port%2").arg(name).arg(k + 1); }
    QString destinationIdentifier(const QString& name, int k) const override { return sourceIdentifier(name, k); }
    // The absence can only be checked where there is no sequencer and no accessor client is alive.
    // The returned token holds nothing; a non-null one just says the service is away.
    std::shared_ptr<void> takeServiceAway(std::string* why) override
    {
        if (sequencerMissing().empty()) {
            *why = "the ALSA sequencer runs on this machine; its absence cannot be arranged";
            return nullptr;
        }
        if (TAlsaMIDIPortAccessor::client()) {
            *why = "an accessor is alive";
            return nullptr;
        }
        return std::make_shared<int>(0);
    }

private:
    std::map<int, std::unique_ptr<AlsaEcho>> m_devices;
    int m_next = 1;
};

} // namespace

ZENO_INSTANTIATE_MIDI_CONFORMANCE(Alsa, (HarnessMaker{"alsa", [] { return std::unique_ptr<MidiBackendHarness>(new AlsaHarness); }}));
