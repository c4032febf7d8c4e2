#pragma once

// The computer's MIDI ports, as our MIDI layer lists them, in the host's
// port registry. Each port of the layer appears once per direction under
// its identifier ("<device> <endpoint>", e.g. "Velmor Zeno Series Port2"):
// direction true for the layer's sources (the host reads what the keyboard
// sends), false for its destinations. So a keyboard's port pair is two
// ports of the same name, one each way. A direction word that ends a port's
// own name ("out" on a source, "in" on a destination) is left out of the
// name: JACK ports whose pretty name the layer has not seen carry it. Ports
// keep their objects for the host's life; one that goes away leaves the list
// and cannot be opened.

#include "hostemu/HostLog.h"
#include "hostemu/HostObject.h"

#include <memory>
#include <string>
#include <vector>

class TUniMIDIPortAccessor;

namespace hostemu {

class EmuPort final : public RefCounted<IPort> {
public:
  EmuPort(std::u16string name, bool input) : m_name(name), m_displayName(std::move(name)), m_input(input) {}
  FIDString getType() override { return "midi"; }
  FIDString getGroup() override { return "system"; }
  TBool getDirection() override { return m_input; }
  tresult getName(char16* text, int32 capacity) override;
  tresult getDisplayName(char16* text, int32 capacity) override;
  tresult setDisplayName(const char16* text) override;

  bool input() const { return m_input; }
  const std::u16string& name() const { return m_name; }
  const std::u16string& displayName() const { return m_displayName; }
  // The MIDI layer's 1-based number at the last scan, 0 while the port is gone.
  int number() const { return m_number; }
  void setNumber(int number) { m_number = number; }

private:
  std::u16string m_name;
  std::u16string m_displayName;
  bool m_input;
  int m_number = 0;
};

class PortRegistry final : public RefCounted<IPortRegistry> {
public:
  explicit PortRegistry(HostLog& log);
  int32 countPorts() override { return int32(m_present.size()); }
  IPort* getPort(int32 index) override;

  // Reads the MIDI layer's lists again; true when the registry changed.
  bool rescan();
  // The registry's own object behind an IPort, or null.
  EmuPort* find(IPort* port) const;
  const std::vector<EmuPort*>& present() const { return m_present; }

private:
  ~PortRegistry() override;
  HostLog& m_log;
  std::unique_ptr<TUniMIDIPortAccessor> m_accessor;
  std::vector<Owned<EmuPort>> m_all;
  std::vector<EmuPort*> m_present;
};

}  // namespace hostemu
