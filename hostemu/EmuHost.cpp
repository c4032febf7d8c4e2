/*
 * Runs an extension module the way a host would. start loads the module, builds the host services
 * and the HostContext that offers them, initialises each "Service" class, opens the optional
 * project and runs every "Device Detection" class. The DeviceList's creator and remover hooks send
 * device creation and removal to createRemoteDevice and endRemoteDevice. controlAssigned turns a
 * remote device's control moves into transport moves, value writes, layer switches or actions.
 * idle drives deferred updates, periodic port rescans and the remote devices. stop undoes start in
 * reverse and unloads the module only after everything else is released.
 */
#include "hostemu/EmuHost.h"

#include "hostemu/HostText.h"

#include <algorithm>
#include <cstdio>

namespace hostemu {

// What the extension's initialize receives: the service provider and the
// host's own description.
class HostContext final : public RefCounted<IHostClasses, IHostApplicationW> {
public:
  HostContext(ApplicationInfo app, std::vector<FUnknown*> services)
      : m_app(std::move(app)), m_services(std::move(services)) {}

  // An interface is answered only if its id is in the offered list and one of the services grants
  // it. The services are asked in construction order and the first kResultOk wins. *obj is cleared
  // first, so every failure leaves it null.
  tresult getService(const TUID iid, void** obj) override {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    static const FUID* const offered[] = {
        &IActionManager::iid, &IProjectInformation::iid, &IPlatform::iid,    &IPlatform2::iid,
        &IUpdateHandler::iid, &IDeviceList::iid,         &IDeviceList2::iid, &IPortRegistry::iid,
        &ITranslator2::iid,   &ITransportDevice::iid};
    if (std::none_of(std::begin(offered), std::end(offered), [&](const FUID* id) { return id->Equals(iid); }))
      return kNoInterface;
    for (FUnknown* service : m_services)
      if (service && service->queryInterface(iid, obj) == kResultOk) return kResultOk;
    return kNoInterface;
  }
  tresult getName(char16* text, int32 capacity) override { return copyText(toUtf16(m_app.name), text, capacity); }
  tresult getVersion(char16* text, int32 capacity) override {
    return copyText(toUtf16(m_app.version), text, capacity);
  }
  tresult getBuild(char16* text, int32 capacity) override { return copyText(toUtf16(m_app.build), text, capacity); }

private:
  ApplicationInfo m_app;
  std::vector<FUnknown*> m_services;  // borrowed: the host outlives its context's use
};

EmuHost::EmuHost(zeno::Clock& clock, HostLog& log) : m_clock(clock), m_log(log), m_module(log) {}

EmuHost::~EmuHost() { stop(); }

// HostContext derives from two interfaces, so casting through IHostClasses picks one FUnknown base
// and avoids an ambiguous conversion.
FUnknown* EmuHost::context() const { return static_cast<IHostClasses*>(m_context.get()); }

void EmuHost::makeServices(const HostOptions& options) {
  // The update handler is made first because the project information, the project model and every
  // EmuDevice below are given it.
  m_updates = Owned<UpdateHandler>(new UpdateHandler);
  m_updates->setDeferred(options.deferNotifications);
  m_platform = Owned<Platform>(new Platform(m_clock));
  m_translator = Owned<Translator>(new Translator);
  m_translator->setLanguage(options.language);
  m_transport = Owned<Transport>(new Transport(m_log));
  m_actions = Owned<ActionManager>(new ActionManager(m_log));
  m_projects = Owned<ProjectInformation>(new ProjectInformation(m_updates.get()));
  m_devices = Owned<DeviceList>(new DeviceList);
  m_ports = Owned<PortRegistry>(new PortRegistry(m_log));
  // Read once now so the port list is filled before start's first detection run.
  m_ports->rescan();

  // Without a project the mixer is empty.
  m_projectModel = std::make_unique<ProjectModel>(
      options.project.value_or(ProjectDescription{}), m_updates.get(), [this](int track, EmuValue& value) {
        // Fixed buffer: snprintf cuts a longer line at 159 characters instead of overflowing.
        char line[160];
        std::snprintf(line, sizeof line, "track %d value %s tag %d written %.6g", track, value.name().c_str(),
                      value.getTag(), value.value());
        m_log.add(line);
      });
  m_devices->add(m_projectModel->takeMixer());
  m_devices->add(m_projectModel->takeVstMixer());
  auto* transport = new EmuDevice("Transport", u"Transport", m_updates.get());
  // controlAssigned matches assignments against these two values by the names "start" and "stop".
  transport->addValue({"start", 1, 0, 0, 1, 0, {}});
  transport->addValue({"stop", 2, 1, 0, 1, 1, {}});
  m_devices->add(transport);
  m_transport->setDevice(transport);
  // Each play or stop is passed on to every remote device present at that moment.
  m_transport->setListener([this](bool playing) {
    for (RemoteDevice* device : remoteDevices()) device->transportChanged(playing);
  });
  m_devices->setCreator([this](const TUID cid, int32 index, int32 flags) {
    return createRemoteDevice(cid, index, flags);
  });
  m_devices->setRemover([this](EmuDevice* device) { endRemoteDevice(device); });

  // Each service is cast to the interface getService will be asked for, so the context's borrowed
  // FUnknown pointers come from the matching bases.
  m_context = Owned<HostContext>(new HostContext(
      options.application,
      {static_cast<IActionManager*>(m_actions.get()), static_cast<IProjectInformation*>(m_projects.get()),
       static_cast<IPlatform2*>(m_platform.get()), static_cast<IUpdateHandler*>(m_updates.get()),
       static_cast<IDeviceList2*>(m_devices.get()), static_cast<IPortRegistry*>(m_ports.get()),
       static_cast<ITranslator2*>(m_translator.get()), static_cast<ITransportDevice*>(m_transport.get())}));
}

PLUGABI_FOREIGN_CALLS bool EmuHost::start(const HostOptions& options, std::string& reason) {
  // Any earlier run is torn down first, so a second start begins from nothing.
  stop();
  m_scanIntervalMs = options.portScanIntervalMs;
  // If the load fails nothing has been built, and stop has already set m_running to false, so the
  // host is left stopped.
  if (!m_module.load(options.extensionPath, reason)) return false;
  makeServices(options);
  m_running = true;
  for (const ModuleClass& c : m_module.classes()) {
    if (c.category != "Service") continue;
    void* obj = nullptr;
    if (m_module.factory()->createInstance(c.cid.data(), IPluginBase::iid.data(), &obj) != kResultOk || !obj) {
      m_log.add("service not created \"" + c.name + "\"");
      continue;
    }
    auto* service = static_cast<IPluginBase*>(obj);
    // Every service gets the same context. One that refuses initialize is released at once and is
    // not kept.
    if (service->initialize(context()) != kResultOk) {
      m_log.add("service refused \"" + c.name + "\"");
      service->release();
      continue;
    }
    m_log.add("service initialised \"" + c.name + "\"");
    m_services.push_back(service);
  }
  // The project opens only after the services exist, then detection runs once. m_lastScan is set
  // so the first periodic rescan comes one interval later.
  if (options.project) {
    m_projects->open(m_projectModel->project());
    m_log.add("project opened, " + std::to_string(m_projectModel->trackCount()) + " tracks");
  }
  runDetection();
  m_lastScan = m_clock.now();
  return true;
}

PLUGABI_FOREIGN_CALLS int EmuHost::runDetection() {
  // Before start or after stop there is no module to ask, so the count is zero.
  if (!m_running) return 0;
  int installed = 0;
  for (const ModuleClass& c : m_module.classes()) {
    if (c.category != "Device Detection") continue;
    void* obj = nullptr;
    if (m_module.factory()->createInstance(c.cid.data(), IPluginBase::iid.data(), &obj) != kResultOk || !obj)
      continue;
    auto* detector = static_cast<IPluginBase*>(obj);
    if (detector->initialize(context()) != kResultOk) {
      m_log.add("detector skipped");
      detector->release();
      continue;
    }
    // A detector without the IDetector face is still initialised and terminated, but it never
    // counts.
    HostRef<IDetector> face = HostRef<IDetector>::query(detector);
    if (face) {
      DetectorInfo info{};
      face->getDeviceTypeInfo(&info);
      const tresult result = face->detect();
      // The info fields are fixed-size arrays that need not end in a null, so strnlen bounds each
      // copy.
      m_log.add("detector \"" + std::string(info.deviceType, strnlen(info.deviceType, sizeof info.deviceType)) +
                "\" \"" + std::string(info.detectionType, strnlen(info.detectionType, sizeof info.detectionType)) +
                "\" detect " + std::to_string(result));
      if (result == kResultOk) ++installed;
    }
    // The queried reference is dropped before terminate and release, so this code holds nothing of
    // the detector when it ends.
    face.reset();
    detector->terminate();
    detector->release();
  }
  return installed;
}

PLUGABI_FOREIGN_CALLS EmuDevice* EmuHost::createRemoteDevice(const TUID classId, int32 index, int32 flags) {
  const ModuleClass* cls = m_module.findClass(classId);
  // Only ids the module lists as "Remote Devices" may be created; any other id is refused and
  // logged.
  if (!cls || cls->category != "Remote Devices") {
    m_log.add("device class unknown");
    return nullptr;
  }
  void* obj = nullptr;
  if (m_module.factory()->createInstance(classId, IHWRemote::iid.data(), &obj) != kResultOk || !obj) {
    m_log.add("device not created \"" + cls->name + "\"");
    return nullptr;
  }
  auto* remote = static_cast<IHWRemote*>(obj);
  if (remote->initialize(context()) != kResultOk) {
    m_log.add("device refused \"" + cls->name + "\"");
    remote->release();
    return nullptr;
  }
  // Ids start at 1 and are not reused, even across restarts, because stop never resets the
  // counter.
  const int id = m_nextDeviceId++;
  // Index is zero-based: index 0 shows the bare class name, and index 1 becomes "Name 2".
  const std::string display = index > 0 ? cls->name + " " + std::to_string(index + 1) : cls->name;
  m_log.add("device " + std::to_string(id) + " created \"" + display + "\" index " + std::to_string(index) +
            " flags " + std::to_string(flags));
  // The device reports control moves back through *this as RemoteHostActions and shares the host's
  // update handler, port registry and log.
  auto* device = new RemoteDevice(id, cls->name, toUtf16(display), m_updates.get(), *m_ports, m_log, *this);
  if (!device->attach(remote)) {
    device->release();
    return nullptr;
  }
  return device;
}

void EmuHost::endRemoteDevice(EmuDevice* device) {
  for (RemoteDevice* remote : remoteDevices())
    if (static_cast<EmuDevice*>(remote) == device) {
      remote->end();
      m_log.add("device " + std::to_string(remote->id()) + " removed");
    }
}

std::vector<RemoteDevice*> EmuHost::remoteDevices() const {
  std::vector<RemoteDevice*> out;
  if (!m_devices) return out;
  for (EmuDevice* device : m_devices->devices()) {
    void* obj = nullptr;
    // Only remote devices offer the standard face.
    if (device->queryInterface(IHWRemoteStandard::iid.data(), &obj) == kResultOk) {
      out.push_back(static_cast<RemoteDevice*>(static_cast<IHWRemoteStandard*>(obj)));
      // Returns the reference queryInterface added, so the result holds borrowed pointers whose
      // lifetime the device list governs.
      device->release();
    }
  }
  return out;
}

void EmuHost::idle() {
  if (!m_running) return;
  if (m_scanIntervalMs > 0 &&
      m_clock.now() - m_lastScan >= std::chrono::milliseconds(m_scanIntervalMs)) {
    m_lastScan = m_clock.now();
    rescanPorts();
  }
  m_updates->flush();
  m_platform->idle();
  for (RemoteDevice* device : remoteDevices())
    if (m_devices->contains(device)) device->idle();
}

bool EmuHost::rescanPorts(bool force) {
  if (!m_running) return false;
  const bool changed = m_ports->rescan();
  // Detection runs only when the port set changed, unless forced, as the console's rescan does.
  if (!changed && !force) return false;
  runDetection();
  return true;
}

void EmuHost::controlAssigned(RemoteDevice& device, const RemoteAssignment& a, int value) {
  const std::string where = "control " + std::to_string(a.control) + " value " + std::to_string(value);
  switch (a.kind) {
  case RemoteAssignment::Kind::Value:
    m_log.add(where + " -> " + a.target + " / " + a.name);
    // Only a positive value starts or stops the transport, so a release (0) does nothing.
    if (a.target == "Transport") {
      if (value > 0 && a.name == "start") m_transport->start();
      if (value > 0 && a.name == "stop") m_transport->stop();
    } else if (IDevice* target = m_devices->getDevice(a.target.c_str(), 0)) {
      HostRef<IValue> v = HostRef<IValue>::adopt(target->getValue(a.name.c_str()));
      HostRef<IValue2> v2 = HostRef<IValue2>::query(v.get());
      const auto controls = device.controls();
      // A control index outside the device's list falls back to 127, and max(…,1) keeps a zero
      // maximum from dividing by zero. Example: value 64 with max 127 sets about 0.504.
      const int max = a.control < int(controls.size()) ? controls[std::size_t(a.control)].maxValue : 127;
      if (v2) v2->setNormalized(double(value) / std::max(max, 1), IValue2::kNoWriteFlags);
    }
    break;
  case RemoteAssignment::Kind::Command:
    if (value <= 0) break;
    m_log.add(where + " -> command " + a.target + " / " + a.name);
    if (a.target == "Remote") {
      RemoteBank* bank = device.bank(device.activeBank());
      // The layer switches only when the active bank has a layer of that name.
      if (bank && bank->hasLayer(a.name)) device.switchLayer(a.name);
    } else {
      m_actions->performAction(a.target.c_str(), a.name.c_str());
    }
    break;
  case RemoteAssignment::Kind::Group:
    m_log.add(where + " -> group " + a.target + " " + a.name);
    // The wheel is read as seven-bit two's complement: 1..63 move forward, and 65..127 become
    // -63..-1, so 127 moves back by one.
    if (a.target == "Jog" && a.name == "wheel") m_transport->moveCursor(value < 64 ? value : value - 128);
    break;
  }
}

PLUGABI_FOREIGN_CALLS void EmuHost::stop() {
  if (m_devices) {
    for (RemoteDevice* device : remoteDevices()) m_devices->removeDevice(device);
  }
  // Services terminate in reverse creation order, and each is released right after its terminate.
  for (auto it = m_services.rbegin(); it != m_services.rend(); ++it) {
    const tresult result = (*it)->terminate();
    m_log.add("service terminated " + std::to_string(result));
    (*it)->release();
  }
  m_services.clear();
  releaseServices();
  // Unloading comes last, after every extension object above has been released, since their code
  // lives in the module.
  if (m_module.loaded() || m_running) m_module.unload();
  m_running = false;
}

void EmuHost::releaseServices() {
  // Each service first drops what it holds. The transport loses its listener, which captures this
  // host, and its device, which sits in the list being cleared.
  if (m_platform) m_platform->clear();
  if (m_actions) m_actions->clear();
  if (m_projects) m_projects->clear();
  if (m_devices) m_devices->clear();
  if (m_updates) m_updates->clear();
  if (m_transport) {
    m_transport->setListener({});
    m_transport->setDevice(nullptr);
  }
  // The context is released first since it points at the services; the update handler goes last
  // since the others were given it.
  m_context.reset();
  m_ports.reset();
  m_devices.reset();
  m_projectModel.reset();
  m_projects.reset();
  m_actions.reset();
  m_transport.reset();
  m_translator.reset();
  m_platform.reset();
  m_updates.reset();
}

std::string EmuHost::describePorts() const {
  if (!m_ports) return "no ports";
  std::string out;
  int n = 0;
  for (EmuPort* port : m_ports->present()) {
    if (!out.empty()) out += '\n';
    // Ports are numbered from 1 in registry order, and "in  " is padded to line up with "out ".
    out += std::to_string(++n) + (port->input() ? " in  \"" : " out \"") + toUtf8(port->name()) + "\"";
    if (port->displayName() != port->name()) out += " shown as \"" + toUtf8(port->displayName()) + "\"";
  }
  return out.empty() ? "no ports" : out;
}

std::string EmuHost::describeDevices() const {
  if (!m_devices) return "no devices";
  std::string out;
  const auto remotes = remoteDevices();
  for (EmuDevice* device : m_devices->devices()) {
    if (!out.empty()) out += '\n';
    auto it = std::find_if(remotes.begin(), remotes.end(),
                           [&](RemoteDevice* r) { return static_cast<EmuDevice*>(r) == device; });
    // Remote devices describe themselves; other devices show only their display name.
    out += it != remotes.end() ? (*it)->describe() : "- \"" + toUtf8(device->displayName()) + "\"";
  }
  return out.empty() ? "no devices" : out;
}

std::string EmuHost::describeTransport() const {
  if (!m_transport) return "no transport";
  return std::string(m_transport->playing() ? "playing" : "stopped") + " cursor " +
         std::to_string(int64(m_transport->cursor()));
}

}  // namespace hostemu
