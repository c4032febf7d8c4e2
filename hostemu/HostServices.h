#pragma once

// The services the emulated host offers through IHostClasses. They live on
// the host's main thread; the clock may be read from any thread.

#include "hostemu/HostLog.h"
#include "hostemu/HostModel.h"

#include "shared/clock/Clock.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hostemu {

struct ApplicationInfo {
  std::string name = "Cantor";
  std::string version = "12.0.0";
  std::string build = "120";
};

class Platform final : public RefCounted<IPlatform2> {
public:
  explicit Platform(zeno::Clock& clock) : m_clock(clock) {}
  tresult registerIdleHandler(IIdleHandler* handler) override;
  tresult unregisterIdleHandler(IIdleHandler* handler) override;
  tresult getCurrentTime(int64* milliseconds) override;
  TBool isTerminationAllowed() override { return m_terminationAllowed; }

  // One idle call to each handler registered when the pass starts and still
  // registered when its turn comes.
  void idle();
  int handlerCount() const { return int(m_handlers.size()); }
  void setTerminationAllowed(bool allowed) { m_terminationAllowed = allowed; }
  // Releases handlers left registered (the host is going away).
  void clear();

private:
  ~Platform() override { clear(); }
  zeno::Clock& m_clock;
  std::vector<IIdleHandler*> m_handlers;
  bool m_terminationAllowed = true;
};

class Translator final : public RefCounted<ITranslator2> {
public:
  tresult getLanguageCode(char8* code, int32 capacity) override;
  tresult getTranslation(const char16* englishKey, char16* text, int32 capacity) override;
  void setLanguage(std::string code) { m_language = std::move(code); }
  void setTranslation(const std::u16string& key, const std::u16string& text) {
    m_translations[key] = text;
  }

private:
  std::string m_language = "us";
  std::map<std::u16string, std::u16string> m_translations;
};

// The transport: start/stop and the project cursor, also published as the
// device "Transport" with the values "start" and "stop".
class Transport final : public RefCounted<ITransportDevice> {
public:
  explicit Transport(HostLog& log) : m_log(log) {}
  tresult getCursorPosition(double* position) override;

  bool playing() const { return m_playing; }
  double cursor() const { return m_cursor; }
  void start();
  void stop();
  void moveCursor(double by);
  void setDevice(EmuDevice* device) { m_device = device; }
  // Heard after every start and stop (remote devices light their lamps).
  void setListener(std::function<void(bool)> listener) { m_listener = std::move(listener); }

private:
  void changed();
  HostLog& m_log;
  EmuDevice* m_device = nullptr;
  std::function<void(bool)> m_listener;
  bool m_playing = false;
  double m_cursor = 0;
};

class ActionManager final : public RefCounted<IActionManager> {
public:
  explicit ActionManager(HostLog& log) : m_log(log) {}
  tresult registerHandler(IActionHandler* handler) override;
  tresult unregisterHandler(IActionHandler* handler) override;
  tresult declareAction(FIDString category, FIDString name) override;
  tresult removeAction(FIDString category, FIDString name) override;
  tresult performAction(FIDString category, FIDString name) override;

  const std::vector<std::pair<std::string, std::string>>& declared() const { return m_declared; }
  // The user runs a declared action: its handlers are asked in turn.
  bool runDeclared(const std::string& category, const std::string& name);
  void clear();

private:
  ~ActionManager() override { clear(); }
  HostLog& m_log;
  std::vector<IActionHandler*> m_handlers;
  std::vector<std::pair<std::string, std::string>> m_declared;
};

// The open project, and who hears of it. Notifications go through the
// update handler, so they keep their order with value changes and wait
// with them when the host defers.
class ProjectInformation final : public RefCounted<IProjectInformation> {
public:
  explicit ProjectInformation(UpdateHandler* updates = nullptr) : m_updates(updates) {}
  tresult registerNotification(IProjectNotification* notification) override;
  tresult unregisterNotification(IProjectNotification* notification) override;
  IProject* getActiveProject() override { return m_active; }
  int notificationCount() const { return int(m_notifications.size()); }

  // The project is opened (added) and becomes the active one.
  void open(IProject* project);
  // The active project stops being active (it stays open); true when one was.
  bool deactivate();
  // The open project becomes active again (false while it still is, a
  // deferred deactivation not yet told included).
  bool activate();
  // The project is closed: deactivated when active, then removed.
  void close();
  IProject* openProject() const { return m_open; }
  void clear();

private:
  ~ProjectInformation() override { clear(); }
  // Tells each registered notification (held for the call) when the update
  // handler delivers.
  void tell(void (*what)(IProjectNotification*, IProject*), IProject* project);
  UpdateHandler* m_updates;
  std::vector<IProjectNotification*> m_notifications;
  IProject* m_open = nullptr;    // borrowed: the host's project model owns it
  IProject* m_active = nullptr;
};

// The top-level devices. Creation of factory classes is the host's (the
// creator given here); removal tells dependents and ends the device.
class DeviceList final : public RefCounted<IDeviceList2> {
public:
  using Creator = std::function<EmuDevice*(const TUID classId, int32 index, int32 flags)>;
  using Remover = std::function<void(EmuDevice* device)>;

  IDevice* getDevice(FIDString name, int32 index) override;
  int32 countDevices(FIDString name) override;
  IDevice* createDevice(const TUID classId, int32 index, int32 flags) override;
  tresult removeDevice(IDevice* device) override;

  void setCreator(Creator creator) { m_creator = std::move(creator); }
  void setRemover(Remover remover) { m_remover = std::move(remover); }
  // Takes over the caller's reference.
  void add(EmuDevice* device);
  bool contains(IDevice* device) const;
  const std::vector<EmuDevice*>& devices() const { return m_devices; }
  // Removes every device (last first).
  void clear();

private:
  ~DeviceList() override { clear(); }
  std::vector<EmuDevice*> m_devices;
  Creator m_creator;
  Remover m_remover;
};

}  // namespace hostemu
