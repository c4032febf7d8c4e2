#pragma once

// A remote device as the host runs it: the module's IHWRemote, the host's
// standard handling it is given (IHWRemoteStandard), its connection to a
// MIDI port pair, and its place in the device list (IDevice, IConnector).
//
// Threads: MIDI from the input port arrives on the MIDI layer's pump thread
// and goes straight to the module (changeValue for a declared control,
// doMidiEvent otherwise), as a host does. Everything the host itself does
// about a control value (its assignments: transport, commands, jog) is
// queued and done on the main thread in the next idle pass, so the host's
// state stays on one thread. Sends to the output port may come from any
// thread.

#include "hostemu/HostModel.h"
#include "hostemu/RemoteBank.h"

#include "editor/midi/MIDITransport.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace hostemu {

class EmuPort;
class PortRegistry;

struct RemoteControl {
  std::string name;
  int status = 0;  // 0x90, 0xB0, 0xE0...
  int channel = 0;
  int data1 = 0;
  int maxValue = 127;
  int flags = 0;
};

// What the host does with control values and layers (EmuHost).
class RemoteHostActions {
public:
  virtual ~RemoteHostActions() = default;
  virtual void controlAssigned(class RemoteDevice& device, const RemoteAssignment& assignment,
                               int value) = 0;
};

class RemoteDevice final : public EmuDevice,
                           public IConnector,
                           public IHWRemoteStandard,
                           public TMIDIReaderRefConInterface {
public:
  RemoteDevice(int id, std::string className, std::u16string displayName, UpdateHandler* updates,
               PortRegistry& ports, HostLog& log, RemoteHostActions& actions);

  // FUnknown, for every face.
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return EmuDevice::addRef(); }
  uint32 release() override { return EmuDevice::release(); }

  // Takes over the reference to `remote` and calls its init; false (and the
  // remote is given back) when init refuses.
  bool attach(IHWRemote* remote);
  // Stops MIDI, closes, terms and releases the module's object. Idempotent.
  void end();
  // One idle pass on the main thread: pending open, the module's idle, the
  // host's queued work.
  void idle();
  // The host's transport changed: light the lamps of controls assigned to it.
  void transportChanged(bool playing);
  // Switches the active layer now and tells the module in the next pass.
  void switchLayer(const std::string& layer);

  int id() const { return m_id; }
  bool isOpen() const { return m_open; }
  IHWRemote* remote() const { return m_remote; }
  EmuPort* inputPort() const { return m_inputPort; }
  EmuPort* outputPort() const { return m_outputPort; }
  std::string activeBank() const { return m_activeBank; }
  std::string activeLayer() const { return m_activeLayer; }
  std::vector<RemoteControl> controls() const;
  RemoteBank* bank(const std::string& name) const;
  const std::vector<std::pair<uint32, int32>>& properties() const { return m_properties; }
  const std::vector<std::string>& userFunctions() const { return m_userFunctions; }
  std::string describe() const;

  // IConnector
  tresult connect(IPort* port) override;
  TBool isConnectedTo(IDevice* device) override;

  // IHWRemoteStandard
  tresult setRemoteProperty(uint32 property, int32 value) override;
  tresult setRemoteName(const char16* name) override;
  tresult setRemoteFamilyID(FIDString family) override;
  tresult open() override;
  tresult close() override;
  tresult resetAll() override;
  tresult addUserFunctions(int32 count, const RemoteUserFunction* functions) override;
  IHWRemoteBank* createBank(FIDString name) override;
  IHWRemoteBank* getBank(FIDString name) override;
  tresult doMidiEvent(const RemoteMidiEvent* event) override;
  tresult getMIDISysexData(const RemoteMidiEvent* event, const uint8** data, int32* length) override;
  tresult getMIDIData(const RemoteMidiEvent* event, int32* status, int32* data1, int32* data2) override;
  tresult changeValue(int32 control, int32 value) override;
  tresult sendController(void* control, int32 index, int32 value) override;
  tresult sendEventStandard(const RemoteMidiEvent* event) override;
  tresult sendStandard(const uint8* data, int32 length) override;
  tresult setBankStandard(FIDString bank) override;
  tresult setLayerStandard(FIDString layer) override;
  tresult requestReset() override;
  int32 addRemoteControl(FIDString name, int32 status, int32 channel, int32 data1, int32 maxValue,
                         int32 flags) override;
  int32 getRemoteControl(FIDString name) override;
  tresult getRemoteControlAddr(int32 control, int32* status, int32* channel, int32* data1) override;
  tresult forceRemoteControlUpdate(int32 control) override;
  tresult getValueProperties(int32 control, int32* minValue, int32* maxValue, int32* flags) override;
  tresult getValueText(int32 control, char16* text, int32 capacity) override;
  tresult getValueName(int32 control, char16* text, int32 capacity) override;
  int32 addTextDisplay(FIDString name, int32 rows, int32 columns) override;
  tresult getTextDisplayData(int32 display, int32* rows, int32* columns) override;
  tresult setTextDisplayData(int32 display, int32 rows, int32 columns) override;
  tresult getTextDisplayRow(int32 display, int32 row, char16* text, int32 capacity) override;
  tresult setTextDisplayRow(int32 display, int32 row, const char16* text) override;
  tresult requestDisplaySwitch(int32 display) override;

  // MIDI from the input port (pump thread).
  void midiIn(tagMPEVENT* event) override;

private:
  ~RemoteDevice() override;
  struct InEvent {
    RemoteMidiEvent event{};
    std::vector<uint8> sysex;
  };
  struct TextDisplay {
    std::string name;
    int rows = 0, columns = 0;
    std::vector<std::u16string> text;
  };
  void log(const std::string& what) const;
  void deliver(InEvent& in);
  int findControl(int status, int channel, int data1) const;
  bool send(const uint8* data, int length);
  void runQueued();
  std::optional<RemoteControl> control(int index) const;

  int m_id;
  PortRegistry& m_ports;
  HostLog& m_log;
  RemoteHostActions& m_actions;
  IHWRemote* m_remote = nullptr;
  bool m_initialised = false;
  bool m_open = false;

  mutable std::mutex m_controlLock;  // controls: declared on main, read on the MIDI thread
  std::deque<RemoteControl> m_controls;

  std::mutex m_deliveryLock;  // held while MIDI is handed to the module
  bool m_accepting = true;
  std::mutex m_eventLock;  // events being handled (getMIDISysexData)
  std::vector<const InEvent*> m_inFlight;

  std::mutex m_outLock;  // output transport
  std::unique_ptr<TMIDITransport> m_output;
  std::unique_ptr<TMIDITransport> m_input;
  EmuPort* m_inputPort = nullptr;
  EmuPort* m_outputPort = nullptr;

  std::mutex m_queueLock;  // control values for the host's own handling
  std::vector<std::pair<int, int>> m_queued;
  std::vector<std::string> m_pendingLayers;

  std::vector<Owned<RemoteBank>> m_banks;
  std::string m_activeBank;
  std::string m_activeLayer;
  std::vector<std::pair<uint32, int32>> m_properties;
  std::vector<std::string> m_userFunctions;
  std::vector<TextDisplay> m_displays;
  std::u16string m_remoteName;
  std::string m_family;
};

}  // namespace hostemu
