#pragma once

// The emulated Cantor host: loads an extension module through its entry
// points, offers it the host's services, creates its "Service" classes, runs
// its "Device Detection" classes (at start and whenever the MIDI port list
// changes), runs the remote devices it installs on our MIDI layer, and
// drives the idle loop on a clock the caller chooses.
//
// Threads: everything here runs on the caller's thread (the host's main
// thread) except the remote devices' MIDI input (see RemoteDevice.h).

#include "hostemu/HostLog.h"
#include "hostemu/HostProject.h"
#include "hostemu/HostServices.h"
#include "hostemu/PluginModule.h"
#include "hostemu/PortRegistry.h"
#include "hostemu/RemoteDevice.h"

#include "shared/clock/Clock.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hostemu {

struct HostOptions {
  std::string extensionPath;
  ApplicationInfo application;
  std::string language = "us";
  // How often the port list is read again while idling.
  int portScanIntervalMs = 1000;
  // The project opened once the extension's services run; none: the host
  // has an empty mixer and no project.
  std::optional<ProjectDescription> project;
  // Value changes and project notifications wait for the next idle pass
  // instead of being told at once.
  bool deferNotifications = false;
};

class HostContext;

class EmuHost final : public RemoteHostActions {
public:
  EmuHost(zeno::Clock& clock, HostLog& log);
  ~EmuHost() override;
  EmuHost(const EmuHost&) = delete;
  EmuHost& operator=(const EmuHost&) = delete;

  // Loads the module, makes the services, initialises the extension's
  // services and runs detection. False with a reason (the host is stopped).
  bool start(const HostOptions& options, std::string& reason);
  PluginModule::Error moduleError() const { return m_module.error(); }
  // One idle pass: deferred notifications, the extension's idle handlers,
  // then every remote device. Reads the port list again when the scan
  // interval has passed.
  void idle();
  // Reads the port list again and runs detection when it changed (or when
  // `force` is set). Answers whether detection ran.
  bool rescanPorts(bool force = false);
  // Runs every detector class once; the number of detectors that answered 0.
  int runDetection();
  // Orderly end: remote devices closed and ended, services terminated,
  // factory released, ModuleExit, dlclose. Idempotent.
  void stop();

  bool running() const { return m_running; }
  zeno::Clock& clock() const { return m_clock; }
  HostLog& log() const { return m_log; }
  PortRegistry* ports() const { return m_ports.get(); }
  DeviceList* devices() const { return m_devices.get(); }
  Transport* transport() const { return m_transport.get(); }
  Platform* platform() const { return m_platform.get(); }
  Translator* translator() const { return m_translator.get(); }
  ActionManager* actions() const { return m_actions.get(); }
  UpdateHandler* updates() const { return m_updates.get(); }
  ProjectInformation* projects() const { return m_projects.get(); }
  const PluginModule& module() const { return m_module; }
  std::vector<RemoteDevice*> remoteDevices() const;
  int serviceCount() const { return int(m_services.size()); }
  // The context handed to initialize (IHostClasses, IHostApplicationW).
  FUnknown* context() const;

  // The open project (null without one).
  ProjectModel* projectModel() const { return m_projectModel.get(); }
  // The extension's services (borrowed).
  const std::vector<IPluginBase*>& services() const { return m_services; }

  // Console views.
  std::string describePorts() const;
  std::string describeDevices() const;
  std::string describeTransport() const;

  // RemoteHostActions
  void controlAssigned(RemoteDevice& device, const RemoteAssignment& assignment, int value) override;

private:
  EmuDevice* createRemoteDevice(const TUID classId, int32 index, int32 flags);
  void endRemoteDevice(EmuDevice* device);
  void makeServices(const HostOptions& options);
  void releaseServices();

  zeno::Clock& m_clock;
  HostLog& m_log;
  PluginModule m_module;
  bool m_running = false;
  int m_nextDeviceId = 1;
  zeno::Clock::Time m_lastScan{};
  int m_scanIntervalMs = 1000;

  Owned<HostContext> m_context;
  Owned<Platform> m_platform;
  Owned<Translator> m_translator;
  Owned<Transport> m_transport;
  Owned<ActionManager> m_actions;
  Owned<ProjectInformation> m_projects;
  Owned<UpdateHandler> m_updates;
  Owned<DeviceList> m_devices;
  Owned<PortRegistry> m_ports;
  std::unique_ptr<ProjectModel> m_projectModel;
  std::vector<IPluginBase*> m_services;
};

}  // namespace hostemu
