#pragma once
// The remote device the host creates for each keyboard: declares the
// keyboard's controls, turns the twelve knobs into knob positions for the
// extension core, carries the extension messages between core and keyboard,
// and drives the data dial through the Pivot Knob logic.
//
// The host may call changeValue and doMidiEvent on its MIDI thread while the
// main thread runs onIdle, open, close; the sending thread calls
// SendExtensionMessage. Everything those share is guarded here.

#include "extension/ExtensionChannel.h"
#include "extension/HWRemoteBase.h"
#include "extension/PivotKnobPort.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace zeno::ext {

struct RemoteControlInfo {
    const char* name;
    int status;
    int channel;
    int data1;
    int maxValue;
    int flags;
};

inline constexpr int kRemoteControlCount = 31;
extern const RemoteControlInfo g_ctrlMap[kRemoteControlCount];

// Control numbers the device itself looks at.
inline constexpr int kControlLastKnob = 11;
inline constexpr int kControlDataDial = 12;
inline constexpr int kControlStop = 13;
inline constexpr int kControlPlay = 14;
inline constexpr int kControlJog = 29;
inline constexpr int kControlLock = 30;

inline constexpr int kMessagesPerIdle = 4;

class Zeno_HWRemote final : public HWRemoteBase, public ISender {
public:
    static plugabi::FUnknown* createInstance(void* context);

    plugabi::TBool init(cantor::IHWRemoteStandard* standard) override;
    plugabi::TBool term() override;
    plugabi::tresult open() override;
    plugabi::tresult close() override;
    plugabi::tresult activateLayer(plugabi::FIDString layer) override;
    plugabi::tresult changeValue(plugabi::int32 control, plugabi::int32 value) override;
    plugabi::tresult doMidiEvent(const cantor::RemoteMidiEvent* event) override;
    plugabi::tresult sendController(void* control, plugabi::int32 index, plugabi::int32 value) override;
    void onIdle() override;

    void SendExtensionMessage(ExtMessagePtr message) override;
    void SendCantorReady() override {}

    // Knob controls 0…11 with a host value 0…16368 become knob positions for
    // the core; false for anything else.
    static bool SendKnobChangeToNexa(int control, int value);

    int channelIndex() const { return m_channelIndex; }
    std::size_t queuedCount() const;
    bool isClosed() const;
    // Replaces the Pivot Knob logic (before init); tests use a stand-in.
    void setPivotKnob(std::unique_ptr<PivotKnobPort> pivot);

private:
    Zeno_HWRemote();
    ~Zeno_HWRemote() override;

    void AssignControls(cantor::IHWRemoteBank* bank);
    void SendExtensionRunning();
    void UpdateLEDs(bool skipPlay);
    void BeginSendingThread();
    void EndSendingThread();
    void sendMessage(const ExtMessage& message);

    std::unique_ptr<ExtensionThread> m_sendingThread;
    int m_channelIndex = -1;

    // Set by open: "running" is announced on the next idle while open, so it
    // is not lost when idles start before the device is opened.
    std::atomic<bool> m_runningPending{false};
    std::atomic<bool> m_playing{false};

    // The Pivot Knob is fed from the MIDI thread and polled from the idle.
    std::mutex m_pivotLock;
    std::unique_ptr<PivotKnobPort> m_pivot;

    // "Zeno_HWRemote": the outgoing queue and the closed flag.
    mutable std::mutex m_lock;
    std::deque<ExtMessagePtr> m_outgoing;
    bool m_closed = true;
};

} // namespace zeno::ext
