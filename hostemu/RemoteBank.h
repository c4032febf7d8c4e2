#pragma once

// A remote device's bank as the host keeps it: layers, and per layer what
// each control drives (a host value, a host command, a role in a group).

#include "hostemu/HostLog.h"
#include "hostemu/HostObject.h"

#include <optional>
#include <string>
#include <vector>

namespace hostemu {

struct RemoteAssignment {
  enum class Kind { Value, Command, Group };
  Kind kind = Kind::Value;
  std::string layer;
  int control = -1;
  std::string target;  // device, command category, or group type
  std::string name;    // value, command, or role
  int flags = 0;
  int group = -1;
};

struct RemoteGroup {
  std::string name;
  std::string type;
  int args[3] = {0, 0, 0};
  std::vector<std::string> attributes;
};

class RemoteBank final : public RefCounted<IHWRemoteBank> {
public:
  RemoteBank(std::string name, int deviceId, HostLog& log)
      : m_name(std::move(name)), m_deviceId(deviceId), m_log(log) {}

  tresult addLayer(FIDString layer) override;
  tresult assignValue(FIDString layer, int32 control, FIDString device, FIDString value,
                      int32 flags) override;
  tresult assignCommand(FIDString layer, int32 control, FIDString category, FIDString command,
                        int32 flags) override;
  int32 createGroup(FIDString name, FIDString type, int32 arg1, int32 arg2, int32 arg3) override;
  tresult assignGroupControl(int32 group, FIDString layer, int32 control, FIDString role) override;
  tresult setGroupAttribute(int32 group, FIDString attribute) override;

  const std::string& name() const { return m_name; }
  const std::vector<std::string>& layers() const { return m_layers; }
  bool hasLayer(const std::string& layer) const;
  const std::vector<RemoteAssignment>& assignments() const { return m_assignments; }
  const std::vector<RemoteGroup>& groups() const { return m_groups; }
  // What the control drives in `layer`; the layer "Default" underlies every
  // other layer.
  std::optional<RemoteAssignment> find(const std::string& layer, int control) const;

private:
  void log(const std::string& what);
  std::string m_name;
  int m_deviceId;
  HostLog& m_log;
  std::vector<std::string> m_layers;
  std::vector<RemoteAssignment> m_assignments;
  std::vector<RemoteGroup> m_groups;
};

}  // namespace hostemu
