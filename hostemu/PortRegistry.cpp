#include "hostemu/PortRegistry.h"

#include "hostemu/HostText.h"

#include "editor/midi/MIDIPortAccessor.h"

#include <algorithm>

namespace hostemu {

tresult EmuPort::getName(char16* text, int32 capacity) { return copyText(m_name, text, capacity); }

tresult EmuPort::getDisplayName(char16* text, int32 capacity) {
  return copyText(m_displayName, text, capacity);
}

tresult EmuPort::setDisplayName(const char16* text) {
  if (!text) return kInvalidArgument;
  m_displayName = text;
  return kResultOk;
}

namespace {

// The name the host shows for a port of the MIDI layer. Where the layer does
// not know a JACK port's pretty name it falls back to the port's own name,
// which carries its direction ("Port2 out" for what the keyboard sends,
// "Port2 in" for what it receives); that word is dropped, so the two halves
// of a port pair share one name as they do on hardware.
std::u16string portName(std::u16string identifier, bool input) {
  const std::u16string suffix = input ? u" out" : u" in";
  if (identifier.size() > suffix.size() &&
      identifier.compare(identifier.size() - suffix.size(), suffix.size(), suffix) == 0)
    identifier.resize(identifier.size() - suffix.size());
  return identifier;
}

}  // namespace

PortRegistry::PortRegistry(HostLog& log) : m_log(log), m_accessor(MIDIPortAccessor()) {}

PortRegistry::~PortRegistry() = default;

IPort* PortRegistry::getPort(int32 index) {
  if (index < 0 || index >= int32(m_present.size())) return nullptr;
  return m_present[std::size_t(index)];
}

bool PortRegistry::rescan() {
  std::vector<EmuPort*> now;
  for (int io = 0; io < 2; ++io) {
    const bool input = io == 0;
    const int count = m_accessor ? m_accessor->getNumPorts(io) : 0;
    for (int index = 0; index < count; ++index) {
      const std::u16string name = portName(m_accessor->identifierForIndex(io, index).toStdU16String(), input);
      if (name.empty()) continue;
      auto it = std::find_if(m_all.begin(), m_all.end(), [&](const Owned<EmuPort>& p) {
        return p->input() == input && p->name() == name;
      });
      EmuPort* port = nullptr;
      if (it == m_all.end()) {
        m_all.emplace_back(new EmuPort(name, input));
        port = m_all.back().get();
      } else {
        port = it->get();
      }
      port->setNumber(index + 1);
      now.push_back(port);
    }
  }
  bool changed = now != m_present;
  for (EmuPort* port : m_present)
    if (std::find(now.begin(), now.end(), port) == now.end()) {
      port->setNumber(0);
      m_log.add(std::string("port gone ") + (port->input() ? "in " : "out ") + toUtf8(port->name()));
    }
  for (EmuPort* port : now)
    if (std::find(m_present.begin(), m_present.end(), port) == m_present.end())
      m_log.add(std::string("port added ") + (port->input() ? "in " : "out ") + toUtf8(port->name()));
  m_present = std::move(now);
  return changed;
}

EmuPort* PortRegistry::find(IPort* port) const {
  for (const auto& p : m_all)
    if (static_cast<IPort*>(p.get()) == port) return p.get();
  return nullptr;
}

}  // namespace hostemu
