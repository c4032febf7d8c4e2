/*
 * Records what a remote device's bank declares: named layers, and per layer which control drives a
 * host value, a host command or a role in a group. A layer must be added before any assignment
 * names it, and a group must be created before its controls or attributes refer to its index. Each
 * accepted call appends an entry and logs it with the device id and bank name. find resolves a
 * control, falling back to the layer "Default".
 */
#include "hostemu/RemoteBank.h"

#include <algorithm>

namespace hostemu {

namespace {
// Null and empty texts both count as not given.
bool given(FIDString s) { return s != nullptr && *s != 0; }
}  // namespace

void RemoteBank::log(const std::string& what) {
  m_log.add("bank " + std::to_string(m_deviceId) + " " + m_name + ": " + what);
}

bool RemoteBank::hasLayer(const std::string& layer) const {
  return std::find(m_layers.begin(), m_layers.end(), layer) != m_layers.end();
}

tresult RemoteBank::addLayer(FIDString layer) {
  if (!given(layer)) return kInvalidArgument;
  // A layer added twice is refused with kResultFalse rather than kInvalidArgument, and nothing is
  // logged.
  if (hasLayer(layer)) return kResultFalse;
  m_layers.emplace_back(layer);
  log("layer " + std::string(layer));
  return kResultOk;
}

tresult RemoteBank::assignValue(FIDString layer, int32 control, FIDString device, FIDString value,
                                int32 flags) {
  if (!given(layer) || !given(device) || !given(value) || control < 0) return kInvalidArgument;
  // An unknown layer gives kResultFalse; several assignments of one control in a layer are all
  // kept, and find returns the earliest.
  if (!hasLayer(layer)) return kResultFalse;
  m_assignments.push_back({RemoteAssignment::Kind::Value, layer, control, device, value, flags});
  log("assign " + std::string(layer) + " control " + std::to_string(control) + " value " + device +
      " / " + value + " flags " + std::to_string(flags));
  return kResultOk;
}

tresult RemoteBank::assignCommand(FIDString layer, int32 control, FIDString category,
                                  FIDString command, int32 flags) {
  if (!given(layer) || !given(category) || !given(command) || control < 0) return kInvalidArgument;
  if (!hasLayer(layer)) return kResultFalse;
  m_assignments.push_back({RemoteAssignment::Kind::Command, layer, control, category, command, flags});
  log("assign " + std::string(layer) + " control " + std::to_string(control) + " command " +
      category + " / " + command + " flags " + std::to_string(flags));
  return kResultOk;
}

int32 RemoteBank::createGroup(FIDString name, FIDString type, int32 arg1, int32 arg2, int32 arg3) {
  if (!given(name) || !given(type)) return -1;
  RemoteGroup group{name, type, {arg1, arg2, arg3}, {}};
  m_groups.push_back(group);
  log("group " + std::string(name) + " type " + type + " " + std::to_string(arg1) + " " +
      std::to_string(arg2) + " " + std::to_string(arg3));
  // The returned index is the group's handle for assignGroupControl and setGroupAttribute; -1
  // means the name or type was missing.
  return int32(m_groups.size() - 1);
}

tresult RemoteBank::assignGroupControl(int32 group, FIDString layer, int32 control, FIDString role) {
  // Here the control may be -1, while value and command assignments need 0 or more.
  if (group < 0 || group >= int32(m_groups.size()) || !given(layer) || !given(role) || control < -1)
    return kInvalidArgument;
  if (!hasLayer(layer)) return kResultFalse;
  const RemoteGroup& g = m_groups[std::size_t(group)];
  // A group assignment stores the group type as target, the role as name, flags 0 and the group
  // index.
  RemoteAssignment a{RemoteAssignment::Kind::Group, layer, control, g.type, role, 0, group};
  m_assignments.push_back(a);
  log("assign " + std::string(layer) + " control " + std::to_string(control) + " group " + g.name +
      " role " + role);
  return kResultOk;
}

tresult RemoteBank::setGroupAttribute(int32 group, FIDString attribute) {
  if (group < 0 || group >= int32(m_groups.size()) || !given(attribute)) return kInvalidArgument;
  m_groups[std::size_t(group)].attributes.emplace_back(attribute);
  log("group " + m_groups[std::size_t(group)].name + " attribute " + attribute);
  return kResultOk;
}

std::optional<RemoteAssignment> RemoteBank::find(const std::string& layer, int control) const {
  // The requested layer is searched before "Default", so with control 3 assigned only in Default,
  // find("Shift", 3) returns the Default entry; asking for "Default" simply searches it twice.
  for (const std::string& l : {layer, std::string("Default")})
    for (const auto& a : m_assignments)
      if (a.layer == l && a.control == control) return a;
  return std::nullopt;
}

}  // namespace hostemu
