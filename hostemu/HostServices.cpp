/*
 * Implements the emulated host's services: idle handlers, translations, the transport, declared
 * actions, project notifications and the top-level device list. Every listener list goes through
 * the same add and remove helpers, which hold one reference per registered listener. Each dispatch
 * loop walks a copy of its list and holds a reference around each call, and some loops also skip
 * entries unregistered earlier in the pass. Project notifications, and the end of a deactivation,
 * go through the update handler when one is set. The device list owns one reference per device,
 * and removal runs the remover, then destroy, then release.
 */
#include "hostemu/HostServices.h"

#include "hostemu/HostText.h"

#include <algorithm>
#include <cstdio>

namespace hostemu {

namespace {

// A null FIDString becomes an empty string, so removeAction with null arguments finds nothing
// instead of building a std::string from null.
std::string text(FIDString s) { return s ? std::string(s) : std::string(); }

template <class T>
bool removeOne(std::vector<T*>& list, T* item) {
  // Only the first match is removed; false when absent.
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// The services hold a reference to each listener the extension registers, so
// a listener stays alive until it is unregistered; registering twice is refused.
template <class T>
tresult addListener(std::vector<T*>& list, T* item) {
  if (!item) return kInvalidArgument;
  if (std::find(list.begin(), list.end(), item) != list.end()) return kResultFalse;
  item->addRef();
  list.push_back(item);
  return kResultOk;
}

template <class T>
tresult removeListener(std::vector<T*>& list, T* item) {
  // The release pairs with the addRef in addListener, so unregistering an unknown or already
  // removed listener returns kResultFalse and leaves its count untouched.
  if (!removeOne(list, item)) return kResultFalse;
  item->release();
  return kResultOk;
}

}  // namespace

// ---- Platform -----------------------------------------------------------

tresult Platform::registerIdleHandler(IIdleHandler* handler) { return addListener(m_handlers, handler); }

tresult Platform::unregisterIdleHandler(IIdleHandler* handler) { return removeListener(m_handlers, handler); }

tresult Platform::getCurrentTime(int64* milliseconds) {
  if (!milliseconds) return kInvalidArgument;
  *milliseconds = m_clock.nowMs();
  return kResultOk;
}

void Platform::idle() {
  // The copy keeps the loop valid while handlers register or unregister inside onIdle; a handler
  // registered during the pass waits for the next one.
  const std::vector<IIdleHandler*> pass = m_handlers;
  for (IIdleHandler* handler : pass) {
    // A handler unregistered by an earlier handler in this pass has already been released, so it
    // is skipped rather than called.
    if (std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end()) continue;
    // Held for the call: a handler may unregister itself from inside it.
    handler->addRef();
    handler->onIdle();
    handler->release();
  }
}

void Platform::clear() {
  auto handlers = std::move(m_handlers);
  // The moved-from vector is left in an unspecified state; clearing it means any call made while
  // the releases run sees no handlers.
  m_handlers.clear();
  for (IIdleHandler* handler : handlers) handler->release();
}

// ---- Translator ---------------------------------------------------------

tresult Translator::getLanguageCode(char8* code, int32 capacity) {
  return copyText(m_language, code, capacity);
}

tresult Translator::getTranslation(const char16* englishKey, char16* text, int32 capacity) {
  if (!englishKey) return kInvalidArgument;
  const std::u16string key(englishKey);
  auto it = m_translations.find(key);
  // An untranslated key is returned as it is, so a key with no entry comes back unchanged.
  return copyText(it == m_translations.end() ? key : it->second, text, capacity);
}

// ---- Transport ----------------------------------------------------------

tresult Transport::getCursorPosition(double* position) {
  if (!position) return kInvalidArgument;
  *position = m_cursor;
  return kResultOk;
}

void Transport::start() {
  // Only a real change is logged, but changed() runs on every call, so the device values and the
  // listener are refreshed even when nothing changed.
  if (!m_playing) m_log.add("transport start");
  m_playing = true;
  changed();
}

void Transport::stop() {
  if (m_playing) m_log.add("transport stop");
  m_playing = false;
  changed();
}

void Transport::moveCursor(double by) {
  // The cursor is clamped at zero: at 2, moving by -5 gives 0, logged as "transport cursor 0"
  // (%.0f rounds to a whole number).
  m_cursor = std::max(0.0, m_cursor + by);
  char line[96];
  std::snprintf(line, sizeof line, "transport cursor %.0f", m_cursor);
  m_log.add(line);
}

void Transport::changed() {
  if (m_device) {
    // The two values are always opposite: playing gives start 1 and stop 0. Either value may be
    // missing on the device.
    if (EmuValue* start = m_device->value("start")) start->set(m_playing ? 1 : 0);
    if (EmuValue* stop = m_device->value("stop")) stop->set(m_playing ? 0 : 1);
  }
  if (m_listener) m_listener(m_playing);
}

// ---- ActionManager ------------------------------------------------------

tresult ActionManager::registerHandler(IActionHandler* handler) { return addListener(m_handlers, handler); }

tresult ActionManager::unregisterHandler(IActionHandler* handler) { return removeListener(m_handlers, handler); }

tresult ActionManager::declareAction(FIDString category, FIDString name) {
  if (!category || !name) return kInvalidArgument;
  const std::pair<std::string, std::string> action{category, name};
  // A repeated declaration of the same pair returns kResultFalse and is not logged.
  if (std::find(m_declared.begin(), m_declared.end(), action) != m_declared.end())
    return kResultFalse;
  m_declared.push_back(action);
  m_log.add("action declared " + action.first + " / " + action.second);
  return kResultOk;
}

tresult ActionManager::removeAction(FIDString category, FIDString name) {
  const std::pair<std::string, std::string> action{text(category), text(name)};
  auto it = std::find(m_declared.begin(), m_declared.end(), action);
  if (it == m_declared.end()) return kResultFalse;
  m_declared.erase(it);
  m_log.add("action removed " + action.first + " / " + action.second);
  return kResultOk;
}

tresult ActionManager::performAction(FIDString category, FIDString name) {
  if (!category || !name) return kInvalidArgument;
  // Only logs; unlike runDeclared, no handler is asked.
  m_log.add("action performed " + text(category) + " / " + text(name));
  return kResultOk;
}

bool ActionManager::runDeclared(const std::string& category, const std::string& name) {
  const std::pair<std::string, std::string> action{category, name};
  // An action that was never declared (or was removed) returns false without asking any handler.
  if (std::find(m_declared.begin(), m_declared.end(), action) == m_declared.end()) return false;
  const auto handlers = m_handlers;
  for (IActionHandler* handler : handlers) {
    handler->addRef();
    const tresult result = handler->handleAction(category.c_str(), name.c_str(), 0);
    handler->release();
    // The first handler that answers kResultOk ends the search; if none does, the result is false.
    if (result == kResultOk) return true;
  }
  return false;
}

void ActionManager::clear() {
  auto handlers = std::move(m_handlers);
  m_handlers.clear();
  for (IActionHandler* handler : handlers) handler->release();
  m_declared.clear();
}

// ---- ProjectInformation -------------------------------------------------

tresult ProjectInformation::registerNotification(IProjectNotification* notification) {
  return addListener(m_notifications, notification);
}

tresult ProjectInformation::unregisterNotification(IProjectNotification* notification) {
  return removeListener(m_notifications, notification);
}

void ProjectInformation::tell(void (*what)(IProjectNotification*, IProject*), IProject* project) {
  auto call = [this, what, project] {
    // The list is copied when the call runs, not when it is posted, so a listener registered in
    // between still hears it.
    const auto targets = m_notifications;
    for (IProjectNotification* n : targets) {
      if (std::find(m_notifications.begin(), m_notifications.end(), n) == m_notifications.end()) continue;
      n->addRef();
      what(n, project);
      n->release();
    }
  };
  // With an update handler the call is posted; without one, every listener has heard before tell
  // returns.
  if (m_updates) {
    m_updates->post(call);
  } else {
    call();
  }
}

void ProjectInformation::open(IProject* project) {
  if (!project) return;
  // Opening a second project first closes the current one, so listeners hear it deactivated and
  // removed before the new one is added and activated.
  close();
  m_open = project;
  tell([](IProjectNotification* n, IProject* p) { n->projectAdded(p); }, project);
  activate();
}

bool ProjectInformation::activate() {
  // False with nothing open, or while m_active is still set, which includes a deactivation that
  // was posted but not yet delivered.
  if (!m_open || m_active) return false;
  m_active = m_open;
  tell([](IProjectNotification* n, IProject* p) { n->projectActivated(p); }, m_open);
  return true;
}

bool ProjectInformation::deactivate() {
  if (!m_active) return false;
  IProject* project = m_active;
  // The project is still the active one while it is told, as the listeners
  // check; it stops being so once they have heard.
  tell([](IProjectNotification* n, IProject* p) { n->projectDeactivated(p); }, project);
  auto done = [this, project] {
    // Clears only if the project told about is still the active one.
    if (m_active == project) m_active = nullptr;
  };
  if (m_updates) {
    m_updates->post(done);
  } else {
    done();
  }
  return true;
}

void ProjectInformation::close() {
  if (!m_open) return;
  deactivate();
  IProject* project = m_open;
  tell([](IProjectNotification* n, IProject* p) { n->projectRemoved(p); }, project);
  // m_open is cleared at once, while m_active may clear later when the deactivation was deferred.
  m_open = nullptr;
}

void ProjectInformation::clear() {
  auto notifications = std::move(m_notifications);
  m_notifications.clear();
  for (IProjectNotification* notification : notifications) notification->release();
  // Both pointers are dropped without telling any listener.
  m_open = m_active = nullptr;
}

// ---- DeviceList ---------------------------------------------------------

IDevice* DeviceList::getDevice(FIDString name, int32 index) {
  if (!name || index < 0) return nullptr;
  for (EmuDevice* device : m_devices)
    if (device->className() == name && index-- == 0) return device;
  return nullptr;
}

int32 DeviceList::countDevices(FIDString name) {
  if (!name) return 0;
  return int32(std::count_if(m_devices.begin(), m_devices.end(),
                             [&](EmuDevice* d) { return d->className() == name; }));
}

IDevice* DeviceList::createDevice(const TUID classId, int32 index, int32 flags) {
  if (!classId || !m_creator) return nullptr;
  EmuDevice* device = m_creator(classId, index, flags);
  // The list keeps the reference the creator returns; a null creator or a null result adds
  // nothing.
  if (!device) return nullptr;
  m_devices.push_back(device);
  return device;
}

tresult DeviceList::removeDevice(IDevice* device) {
  auto it = std::find_if(m_devices.begin(), m_devices.end(),
                         [&](EmuDevice* d) { return static_cast<IDevice*>(d) == device; });
  if (it == m_devices.end()) return kResultFalse;
  EmuDevice* removed = *it;
  m_devices.erase(it);
  // The device leaves the list first, then the remover tells its dependents, destroy ends it, and
  // release drops the list's reference.
  if (m_remover) m_remover(removed);
  removed->destroy();
  removed->release();
  return kResultOk;
}

void DeviceList::add(EmuDevice* device) {
  if (device) m_devices.push_back(device);
}

bool DeviceList::contains(IDevice* device) const {
  return std::any_of(m_devices.begin(), m_devices.end(),
                     [&](EmuDevice* d) { return static_cast<IDevice*>(d) == device; });
}

void DeviceList::clear() {
  while (!m_devices.empty()) removeDevice(m_devices.back());
}

}  // namespace hostemu
