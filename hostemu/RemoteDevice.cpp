/*
 * Hosts one remote-control module object: it attaches and initialises the module, connects it to
 * an input and an output MIDI port, and answers the module's calls about controls, banks, layers,
 * text displays and MIDI. Incoming MIDI goes from midiIn through deliver to the module, either as
 * changeValue for a declared control or as doMidiEvent. The module's changeValue calls are queued
 * for runQueued, which idle runs on the main thread to turn them into the host's assignment
 * actions. Separate mutexes guard the controls, delivery, in-flight events, output transport and
 * queues, because the pump thread, the main thread and sending threads share them. attach must
 * come before connect, and end undoes the setup in reverse.
 */
#include "hostemu/RemoteDevice.h"

#include "hostemu/HostText.h"
#include "hostemu/PortRegistry.h"

#include <algorithm>

namespace hostemu {

namespace {

// Spells the code most significant byte first, keeping printable ASCII 0x20..0x7E and showing
// anything else as '?', so 0x41420A43 reads "AB?C".
std::string fourCCText(uint32 code) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char((code >> shift) & 0xFF);
    out += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return out;
}

// True only for a non-null, non-empty string; bank, control and display names must pass it.
bool given(FIDString s) { return s != nullptr && *s != 0; }

// The status of a channel message kind of the MIDI layer, 0 for others.
int statusOf(const tagMPEVENT& e) {
  // The i-th table kind maps to status 0x80 + 16*i with the event's channel in the low nibble, so
  // kind 3 on channel 2 gives 0xB2; the seven kinds span 0x80 to 0xE0.
  for (int i = 0; i < 7; ++i)
    if (e.kind == kChannelMessageKinds[i]) return (0x80 + (i << 4)) | (e.channel & 0x0F);
  return 0;
}

}  // namespace

RemoteDevice::RemoteDevice(int id, std::string className, std::u16string displayName,
                           UpdateHandler* updates, PortRegistry& ports, HostLog& log,
                           RemoteHostActions& actions)
    : EmuDevice(std::move(className), std::move(displayName), updates),
      m_id(id),
      m_ports(ports),
      m_log(log),
      m_actions(actions) {}

// Ends the module's object before the members it may still call into are destroyed; end does
// nothing harmful when attach never succeeded.
RemoteDevice::~RemoteDevice() { end(); }

tresult RemoteDevice::queryInterface(const TUID iid, void** obj) {
  // This object hands out its IConnector and IHWRemoteStandard faces itself and leaves every other
  // interface, and a null obj, to EmuDevice.
  if (obj && IConnector::iid.Equals(iid)) {
    *obj = static_cast<IConnector*>(this);
  } else if (obj && IHWRemoteStandard::iid.Equals(iid)) {
    *obj = static_cast<IHWRemoteStandard*>(this);
  } else {
    return EmuDevice::queryInterface(iid, obj);
  }
  // Each face handed out counts as a new reference, as FUnknown requires.
  addRef();
  return kResultOk;
}

void RemoteDevice::log(const std::string& what) const {
  m_log.add("device " + std::to_string(m_id) + " " + what);
}

bool RemoteDevice::attach(IHWRemote* remote) {
  m_remote = remote;
  if (!m_remote) return false;
  // A zero from init counts as refusal. On refusal the remote is terminated and its reference is
  // released here, so the caller must not release it again.
  m_initialised = m_remote->init(this) != 0;
  if (!m_initialised) {
    log("init refused");
    m_remote->terminate();
    m_remote->release();
    m_remote = nullptr;
    return false;
  }
  log("initialised");
  return true;
}

void RemoteDevice::end() {
  {
    // Taking m_deliveryLock waits for any delivery in progress. Once m_accepting is false, no
    // later MIDI reaches the module, even before the input transport is gone.
    std::lock_guard guard(m_deliveryLock);
    m_accepting = false;
  }
  // Dropping the input transport stops further midiIn calls before the module is closed.
  m_input.reset();
  if (m_remote) {
    // close is called only if open was, and term only if init succeeded; terminate and release
    // always follow.
    if (m_open) {
      m_remote->close();
      m_open = false;
      log("closed");
    }
    if (m_initialised) m_remote->term();
    m_initialised = false;
    m_remote->terminate();
    m_remote->release();
    m_remote = nullptr;
    log("ended");
  }
  // The output goes last, so the module can still send while it closes and terminates; m_outLock
  // keeps a send on another thread from using the transport while it is destroyed.
  std::lock_guard guard(m_outLock);
  m_output.reset();
}

void RemoteDevice::idle() {
  if (!m_remote) return;
  // Values queued before onIdle are handled first, and values the module queues during onIdle are
  // handled in the same pass.
  runQueued();
  m_remote->onIdle();
  runQueued();
  std::vector<std::string> layers;
  {
    std::lock_guard guard(m_queueLock);
    // The layers are swapped out under the lock and activated without it. activateLayer may
    // therefore call back into setLayerStandard and queue a layer, which then waits for the next
    // pass instead of deadlocking.
    layers.swap(m_pendingLayers);
  }
  for (const auto& layer : layers) m_remote->activateLayer(layer.c_str());
  // Opened once both ports are connected, after an idle call of its own: the
  // device must cope with idle calls that come before it is open.
  if (!m_open && m_initialised && m_inputPort && m_outputPort) {
    m_open = true;
    log("opened");
    m_remote->open();
  }
}

void RemoteDevice::runQueued() {
  std::vector<std::pair<int, int>> queued;
  {
    std::lock_guard guard(m_queueLock);
    // Swapped out under m_queueLock so the pump thread can keep queueing while the host's actions
    // run.
    queued.swap(m_queued);
  }
  for (const auto& [index, value] : queued) {
    // The bank is looked up for each value, so a bank or layer change made by one action applies
    // to the values after it.
    RemoteBank* active = bank(m_activeBank);
    const auto assignment = active ? active->find(m_activeLayer, index) : std::nullopt;
    if (!assignment) {
      // A value with no active bank, or with no assignment in the active layer, is only logged.
      log("control " + std::to_string(index) + " value " + std::to_string(value) + " unassigned");
      continue;
    }
    m_actions.controlAssigned(*this, *assignment, value);
  }
}

void RemoteDevice::transportChanged(bool playing) {
  if (!m_remote || !m_initialised) return;
  RemoteBank* active = bank(m_activeBank);
  if (!active) return;
  for (const auto& a : active->assignments()) {
    // Only Value assignments aimed at Transport's start control are lit: 127 while playing, 0 when
    // stopped.
    if (a.kind != RemoteAssignment::Kind::Value || a.target != "Transport" || a.name != "start")
      continue;
    void* handle = nullptr;
    {
      std::lock_guard guard(m_controlLock);
      // An assignment whose control index was never declared is skipped.
      if (a.control < 0 || a.control >= int(m_controls.size())) continue;
      // m_controls is a deque, so this element's address survives later push_backs of new
      // controls.
      handle = &m_controls[std::size_t(a.control)];
    }
    // Sent outside m_controlLock because sendController takes that lock again through control().
    m_remote->sendController(handle, a.control, playing ? 127 : 0);
  }
}

void RemoteDevice::switchLayer(const std::string& layer) {
  // The host's own lookups use the new layer at once; the module hears of it through activateLayer
  // in the next idle pass.
  m_activeLayer = layer;
  log("layer " + m_activeBank + " / " + layer);
  std::lock_guard guard(m_queueLock);
  m_pendingLayers.push_back(layer);
}

std::vector<RemoteControl> RemoteDevice::controls() const {
  std::lock_guard guard(m_controlLock);
  // Returns a copy made under the lock, so callers can use it while the MIDI thread looks up
  // controls.
  return {m_controls.begin(), m_controls.end()};
}

std::optional<RemoteControl> RemoteDevice::control(int index) const {
  std::lock_guard guard(m_controlLock);
  if (index < 0 || index >= int(m_controls.size())) return std::nullopt;
  return m_controls[std::size_t(index)];
}

RemoteBank* RemoteDevice::bank(const std::string& name) const {
  // Linear search by exact name; createBank keeps names unique, so the first match is the only
  // one.
  for (const auto& b : m_banks)
    if (b->name() == name) return b.get();
  return nullptr;
}

std::string RemoteDevice::describe() const {
  std::string out = std::to_string(m_id) + " \"" + toUtf8(displayName()) + "\" remote";
  out += m_inputPort ? " in \"" + toUtf8(m_inputPort->name()) + "\"" : " in -";
  out += m_outputPort ? " out \"" + toUtf8(m_outputPort->name()) + "\"" : " out -";
  out += m_open ? " open" : " closed";
  out += " bank \"" + m_activeBank + "\" layer \"" + m_activeLayer + "\"";
  out += " controls " + std::to_string(controls().size());
  return out;
}

// ---- IConnector ---------------------------------------------------------

tresult RemoteDevice::connect(IPort* port) {
  // Only ports known to the registry are accepted; port number 0, or a device with no attached
  // remote, is refused without opening anything.
  EmuPort* p = m_ports.find(port);
  if (!p) return kInvalidArgument;
  if (p->number() == 0 || !m_remote) return kResultFalse;
  std::unique_ptr<TMIDITransport> transport(MIDITransportInstance());
  // An input is opened with this object as its reader, which is how midiIn receives the port's
  // MIDI; an output is opened for sending only.
  const bool ok = transport && (p->input() ? transport->openInput(p->number(), this, 0)
                                           : transport->openOutput(p->number()));
  const std::string which = std::string(p->input() ? "input" : "output") + " \"" + toUtf8(p->name()) + "\"";
  if (!ok) {
    log("connect failed " + which);
    return kResultFalse;
  }
  if (p->input()) {
    // A later connect in the same direction replaces the earlier transport, which the unique_ptr
    // then destroys.
    m_input = std::move(transport);
    m_inputPort = p;
  } else {
    // The output is swapped under m_outLock because send may use it from any thread.
    std::lock_guard guard(m_outLock);
    m_output = std::move(transport);
    m_outputPort = p;
  }
  log("connected " + which);
  return kResultOk;
}

// Always reports no connection to another device.
TBool RemoteDevice::isConnectedTo(IDevice*) { return false; }

// ---- MIDI in ------------------------------------------------------------

void RemoteDevice::midiIn(tagMPEVENT* e) {
  if (!e) return;
  InEvent in;
  if (isSysExKind(e->kind)) {
    // Sysex is stored as a leading 0xF0 for a start message, or 0xF7 for any other sysex kind,
    // followed by the payload. The event itself carries status 0xF0 and the stored length.
    in.sysex.push_back(e->kind == MPEV_SYSEX ? 0xF0 : 0xF7);
    if (e->data && e->length > 0) in.sysex.insert(in.sysex.end(), e->data, e->data + e->length);
    in.event.status = 0xF0;
    in.event.sysexLength = int32(in.sysex.size());
  } else {
    const int status = statusOf(*e);
    // Kinds outside the channel-message table are dropped.
    if (status == 0) return;
    in.event.status = uint8(status);
    in.event.data1 = e->d1();
    in.event.data2 = e->d2();
  }
  deliver(in);
}

int RemoteDevice::findControl(int status, int channel, int data1) const {
  // A note-off is looked up as a note-on, so a key declared with 0x90 also receives its release.
  const int kind = status == 0x80 ? 0x90 : status;
  std::lock_guard guard(m_controlLock);
  for (std::size_t i = 0; i < m_controls.size(); ++i) {
    const RemoteControl& c = m_controls[i];
    if (c.status != kind || c.channel != channel) continue;
    // Pitch bend, channel pressure and program change match on status and channel alone, while
    // other kinds also need the same data1. The first declared match wins.
    if (kind == 0xE0 || kind == 0xD0 || kind == 0xC0 || c.data1 == data1) return int(i);
  }
  return -1;
}

void RemoteDevice::deliver(InEvent& in) {
  std::lock_guard guard(m_deliveryLock);
  // m_deliveryLock is held for the whole hand-over, which lets end wait for it to finish.
  if (!m_accepting || !m_remote || !m_initialised) return;
  const RemoteMidiEvent& e = in.event;
  // Sysex never matches a control and always goes to doMidiEvent.
  if (e.sysexLength > 0) {
    log("midi in " + hexBytes(in.sysex.data(), int(in.sysex.size())));
  } else {
    const uint8 bytes[3] = {e.status, e.data1, e.data2};
    log("midi in " + hexBytes(bytes, midiMessageLength(e.status)));
    const int kind = e.status & 0xF0;
    const int index = findControl(kind, e.status & 0x0F, e.data1);
    if (index >= 0) {
      // Pitch bend joins two 7-bit bytes into 0..16383, so data1 0x00 and data2 0x40 give 8192. A
      // note-off gives 0, and other kinds pass data2.
      const int value = kind == 0xE0 ? (e.data1 | (e.data2 << 7)) : kind == 0x80 ? 0 : e.data2;
      // A matched control goes to the module's changeValue and skips doMidiEvent.
      m_remote->changeValue(index, value);
      return;
    }
  }
  {
    std::lock_guard events(m_eventLock);
    // The event is listed in m_inFlight while the module handles it, so the module's callbacks can
    // recognise it. m_eventLock is not held across the call because those callbacks lock it
    // themselves.
    m_inFlight.push_back(&in);
  }
  m_remote->doMidiEvent(&in.event);
  std::lock_guard events(m_eventLock);
  // Removed once the module returns; the InEvent belongs to midiIn's call, so its pointer must not
  // stay listed after this.
  m_inFlight.erase(std::find(m_inFlight.begin(), m_inFlight.end(), &in));
}

tresult RemoteDevice::doMidiEvent(const RemoteMidiEvent* event) {
  if (!event) return kInvalidArgument;
  std::lock_guard events(m_eventLock);
  // The module calls this back for an event it does not handle. An event now in flight is logged
  // as unhandled and accepted, and any other pointer gets kResultFalse.
  for (const InEvent* in : m_inFlight)
    if (&in->event == event) {
      // Channel messages log the status byte and both data bytes; sysex logs its stored bytes.
      const std::string bytes = in->sysex.empty()
                                    ? hexBytes(&event->status, 1) + " " + hexBytes(&event->data1, 2)
                                    : hexBytes(in->sysex.data(), int(in->sysex.size()));
      log("midi unhandled " + bytes);
      return kResultOk;
    }
  return kResultFalse;
}

tresult RemoteDevice::getMIDISysexData(const RemoteMidiEvent* event, const uint8** data,
                                       int32* length) {
  if (!event || !data || !length) return kInvalidArgument;
  *data = nullptr;
  *length = 0;
  std::lock_guard events(m_eventLock);
  for (const InEvent* in : m_inFlight)
    if (&in->event == event) {
      // A channel message in flight has no sysex, so it gets kResultFalse with data null and
      // length 0.
      if (in->sysex.empty()) return kResultFalse;
      *data = in->sysex.data();
      *length = int32(in->sysex.size());
      return kResultOk;
    }
  return kResultFalse;
}

tresult RemoteDevice::getMIDIData(const RemoteMidiEvent* event, int32* status, int32* data1,
                                  int32* data2) {
  // Reads the event's own fields, so unlike the sysex query it works for any event pointer, in
  // flight or not; null outputs are skipped.
  if (!event) return kInvalidArgument;
  if (status) *status = event->status;
  if (data1) *data1 = event->data1;
  if (data2) *data2 = event->data2;
  return kResultOk;
}

// ---- MIDI out -----------------------------------------------------------

bool RemoteDevice::send(const uint8* data, int length) {
  // The whole send runs under m_outLock, so end cannot drop the transport mid-send.
  std::lock_guard guard(m_outLock);
  if (!m_output) {
    log("midi out unconnected " + hexBytes(data, length));
    return false;
  }
  const bool ok = m_output->outputData(length, const_cast<uint8*>(data), 0);
  log(std::string(ok ? "midi out " : "midi out failed ") + hexBytes(data, length));
  return ok;
}

// The control pointer argument is ignored; the index alone picks the control.
tresult RemoteDevice::sendController(void*, int32 index, int32 value) {
  const auto c = control(index);
  if (!c) return kInvalidArgument;
  // The status byte is the control's kind with its declared channel in the low nibble, and the
  // message length follows from that status.
  uint8 bytes[3] = {uint8((c->status & 0xF0) | (c->channel & 0x0F)), 0, 0};
  int length = midiMessageLength(bytes[0]);
  if ((c->status & 0xF0) == 0xE0) {
    // Pitch bend is clamped to 0..16383 and split into the low then the high 7 bits, so 8192 sends
    // 0x00 0x40.
    const int v = std::clamp(int(value), 0, 16383);
    bytes[1] = uint8(v & 0x7F);
    bytes[2] = uint8(v >> 7);
  } else if (length == 2) {
    // Two-byte messages carry the clamped value alone; three-byte ones carry the control's data1
    // and the value clamped to 0..127.
    bytes[1] = uint8(std::clamp(int(value), 0, 127));
  } else {
    bytes[1] = uint8(c->data1 & 0x7F);
    bytes[2] = uint8(std::clamp(int(value), 0, 127));
  }
  return send(bytes, length) ? kResultOk : kResultFalse;
}

tresult RemoteDevice::sendEventStandard(const RemoteMidiEvent* event) {
  // Only channel-message statuses 0x80..0xEF are accepted; data bytes are masked to 7 bits, and
  // the length comes from the status.
  if (!event || event->status < 0x80 || event->status >= 0xF0) return kInvalidArgument;
  const uint8 bytes[3] = {event->status, uint8(event->data1 & 0x7F), uint8(event->data2 & 0x7F)};
  return send(bytes, midiMessageLength(event->status)) ? kResultOk : kResultFalse;
}

tresult RemoteDevice::sendStandard(const uint8* data, int32 length) {
  // Raw bytes, sysex included, are sent as given after the null and length check.
  if (!data || length <= 0) return kInvalidArgument;
  return send(data, length) ? kResultOk : kResultFalse;
}

// ---- host handling, banks, controls -------------------------------------

tresult RemoteDevice::changeValue(int32 control, int32 value) {
  // The module often calls this from deliver on the pump thread, so the value is only queued here
  // and the host acts on it in the next idle pass on the main thread.
  if (!this->control(control)) return kInvalidArgument;
  std::lock_guard guard(m_queueLock);
  m_queued.emplace_back(control, value);
  return kResultOk;
}

tresult RemoteDevice::setRemoteProperty(uint32 property, int32 value) {
  // Every call is appended, so a property set twice appears twice, in order.
  m_properties.emplace_back(property, value);
  log("property '" + fourCCText(property) + "' " + std::to_string(value));
  return kResultOk;
}

tresult RemoteDevice::setRemoteName(const char16* name) {
  if (!name) return kInvalidArgument;
  m_remoteName = name;
  log("name \"" + toUtf8(name) + "\"");
  return kResultOk;
}

tresult RemoteDevice::setRemoteFamilyID(FIDString family) {
  if (!family) return kInvalidArgument;
  m_family = family;
  log("family \"" + m_family + "\"");
  return kResultOk;
}

tresult RemoteDevice::open() {
  log("standard open");
  return kResultOk;
}

tresult RemoteDevice::close() {
  log("standard close");
  return kResultOk;
}

tresult RemoteDevice::resetAll() {
  log("reset all");
  return kResultOk;
}

tresult RemoteDevice::requestReset() {
  log("reset requested");
  return kResultOk;
}

tresult RemoteDevice::addUserFunctions(int32 count, const RemoteUserFunction* functions) {
  // A count of 0 with null functions is allowed; a null name is stored as an empty string.
  if (count < 0 || (count > 0 && !functions)) return kInvalidArgument;
  for (int32 i = 0; i < count; ++i) {
    const std::string name = functions[i].name ? functions[i].name : "";
    m_userFunctions.push_back(name);
    log("user function \"" + name + "\"");
  }
  return kResultOk;
}

IHWRemoteBank* RemoteDevice::createBank(FIDString name) {
  if (!given(name)) return nullptr;
  // An existing name returns that bank, which keeps names unique; the first bank created becomes
  // the active one.
  if (RemoteBank* existing = bank(name)) return existing;
  m_banks.emplace_back(new RemoteBank(name, m_id, m_log));
  if (m_activeBank.empty()) m_activeBank = name;
  log("bank created \"" + std::string(name) + "\"");
  return m_banks.back().get();
}

IHWRemoteBank* RemoteDevice::getBank(FIDString name) { return name ? bank(name) : nullptr; }

tresult RemoteDevice::setBankStandard(FIDString name) {
  // The bank must already exist; the active layer is left unchanged.
  if (!name || !bank(name)) return kResultFalse;
  m_activeBank = name;
  log("bank \"" + m_activeBank + "\"");
  return kResultOk;
}

tresult RemoteDevice::setLayerStandard(FIDString layer) {
  RemoteBank* active = bank(m_activeBank);
  // The layer must exist in the active bank; switchLayer then tells the module in the next idle
  // pass.
  if (!layer || !active || !active->hasLayer(layer)) return kResultFalse;
  switchLayer(layer);
  return kResultOk;
}

int32 RemoteDevice::addRemoteControl(FIDString name, int32 status, int32 channel, int32 data1,
                                     int32 maxValue, int32 flags) {
  // status must be a channel-message kind with a zero low nibble, such as 0xB0 but not 0xB1,
  // because the channel is passed separately as 0..15. data1 must be 0..127 and maxValue must be
  // positive.
  const bool valid = given(name) && status >= 0x80 && status < 0xF0 && (status & 0x0F) == 0 &&
                     channel >= 0 && channel < 16 && data1 >= 0 && data1 < 128 && maxValue > 0;
  if (!valid) return -1;
  int32 index = 0;
  {
    std::lock_guard guard(m_controlLock);
    m_controls.push_back({name, status, channel, data1, maxValue, flags});
    // The returned index is the control's position; controls are only ever appended, so the index
    // stays valid.
    index = int32(m_controls.size() - 1);
  }
  // snprintf cuts the log line to the buffer, so a long name is truncated.
  char line[160];
  std::snprintf(line, sizeof line, "control %d \"%s\" status %02X channel %d data1 %d max %d flags %d",
                index, name, status, channel, data1, maxValue, flags);
  log(line);
  return index;
}

int32 RemoteDevice::getRemoteControl(FIDString name) {
  if (!name) return -1;
  std::lock_guard guard(m_controlLock);
  // Names are not checked for duplicates, so the first control with a name wins.
  for (std::size_t i = 0; i < m_controls.size(); ++i)
    if (m_controls[i].name == name) return int32(i);
  return -1;
}

tresult RemoteDevice::getRemoteControlAddr(int32 index, int32* status, int32* channel, int32* data1) {
  const auto c = control(index);
  if (!c) return kInvalidArgument;
  if (status) *status = c->status;
  if (channel) *channel = c->channel;
  if (data1) *data1 = c->data1;
  return kResultOk;
}

tresult RemoteDevice::forceRemoteControlUpdate(int32 index) {
  if (!control(index)) return kInvalidArgument;
  log("control " + std::to_string(index) + " update forced");
  return kResultOk;
}

tresult RemoteDevice::getValueProperties(int32 index, int32* minValue, int32* maxValue, int32* flags) {
  const auto c = control(index);
  if (!c) return kInvalidArgument;
  // The minimum is always 0.
  if (minValue) *minValue = 0;
  if (maxValue) *maxValue = c->maxValue;
  if (flags) *flags = c->flags;
  return kResultOk;
}

tresult RemoteDevice::getValueText(int32 index, char16* text, int32 capacity) {
  if (!control(index)) return kInvalidArgument;
  // Every declared control reports an empty value text.
  return copyText(std::u16string(), text, capacity);
}

tresult RemoteDevice::getValueName(int32 index, char16* text, int32 capacity) {
  if (!control(index)) return kInvalidArgument;
  RemoteBank* active = bank(m_activeBank);
  // The name comes from the active bank's assignment in the active layer; an unassigned control
  // gets an empty name.
  const auto a = active ? active->find(m_activeLayer, index) : std::nullopt;
  return copyText(toUtf16(a ? a->name : std::string()), text, capacity);
}

int32 RemoteDevice::addTextDisplay(FIDString name, int32 rows, int32 columns) {
  if (!given(name) || rows <= 0 || columns <= 0) return -1;
  // Each display starts with as many empty rows as it declares.
  m_displays.push_back({name, rows, columns, std::vector<std::u16string>(std::size_t(rows))});
  return int32(m_displays.size() - 1);
}

tresult RemoteDevice::getTextDisplayData(int32 display, int32* rows, int32* columns) {
  if (display < 0 || display >= int32(m_displays.size())) return kInvalidArgument;
  if (rows) *rows = m_displays[std::size_t(display)].rows;
  if (columns) *columns = m_displays[std::size_t(display)].columns;
  return kResultOk;
}

tresult RemoteDevice::setTextDisplayData(int32 display, int32 rows, int32 columns) {
  if (display < 0 || display >= int32(m_displays.size()) || rows <= 0 || columns <= 0)
    return kInvalidArgument;
  auto& d = m_displays[std::size_t(display)];
  d.rows = rows;
  d.columns = columns;
  // Resizing keeps existing rows and adds empty ones; kept rows are not cut to a smaller column
  // count.
  d.text.resize(std::size_t(rows));
  return kResultOk;
}

tresult RemoteDevice::getTextDisplayRow(int32 display, int32 row, char16* text, int32 capacity) {
  if (display < 0 || display >= int32(m_displays.size())) return kInvalidArgument;
  const auto& d = m_displays[std::size_t(display)];
  if (row < 0 || row >= d.rows) return kInvalidArgument;
  return copyText(d.text[std::size_t(row)], text, capacity);
}

tresult RemoteDevice::setTextDisplayRow(int32 display, int32 row, const char16* text) {
  if (display < 0 || display >= int32(m_displays.size()) || !text) return kInvalidArgument;
  auto& d = m_displays[std::size_t(display)];
  if (row < 0 || row >= d.rows) return kInvalidArgument;
  // Text longer than the display is cut to its columns, so 25 characters on a 20-column display
  // keep the first 20.
  d.text[std::size_t(row)] = std::u16string(text).substr(0, std::size_t(d.columns));
  return kResultOk;
}

tresult RemoteDevice::requestDisplaySwitch(int32 display) {
  if (display < 0 || display >= int32(m_displays.size())) return kInvalidArgument;
  log("display switch \"" + m_displays[std::size_t(display)].name + "\"");
  return kResultOk;
}

}  // namespace hostemu
