/*
 * Implements the emulated host's change notification and its value and device objects.
 * UpdateHandler keeps, under one mutex, a map from each watched object to its dependents and a
 * queue of waiting changes and calls. notify() and post() either act at once or queue while
 * deferred, and flush() drains the queue. EmuValue keeps a Shape and derives its integer,
 * normalized and text forms from it; set() clamps and snaps, notifies the handler and moves linked
 * values to the same normalized position. EmuDevice owns its values and sub-devices through Owned,
 * answers lookups by name, tag and index, and destroy() announces kDestroyed from sub-devices up.
 */
#include "hostemu/HostModel.h"

#include "hostemu/HostText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hostemu {

// ---- UpdateHandler ------------------------------------------------------

UpdateHandler::~UpdateHandler() = default;

tresult UpdateHandler::addDependent(FUnknown* object, IDependent* dependent) {
  // A duplicate registration is ignored, so a dependent hears each message once.
  if (!object || !dependent) return kInvalidArgument;
  std::lock_guard guard(m_lock);
  auto& list = m_dependents[object];
  if (std::find(list.begin(), list.end(), dependent) == list.end()) list.push_back(dependent);
  return kResultOk;
}

tresult UpdateHandler::removeDependent(FUnknown* object, IDependent* dependent) {
  std::lock_guard guard(m_lock);
  auto it = m_dependents.find(object);
  if (it == m_dependents.end()) return kResultFalse;
  auto& list = it->second;
  auto found = std::find(list.begin(), list.end(), dependent);
  if (found == list.end()) return kResultFalse;
  list.erase(found);
  // The empty list is dropped so dependentCount() answers 0 and deliver() finds no entry for the
  // object.
  if (list.empty()) m_dependents.erase(it);
  return kResultOk;
}

void UpdateHandler::notify(FUnknown* object, int32 message) {
  {
    std::lock_guard guard(m_lock);
    // An ended object's queued changes are dropped, and its kDestroyed is told at once even while
    // deferred, so a later flush never delivers a change for an object already announced as gone.
    if (message == IDependent::kDestroyed) {
      std::erase_if(m_waiting, [&](const Waiting& w) { return w.object == object; });
    } else if (m_deferred) {
      m_waiting.push_back({object, message, {}});
      return;
    }
  }
  // The lock is released first: dependents may call addDependent or removeDependent, which take
  // the same non-recursive mutex.
  deliver(object, message);
}

void UpdateHandler::post(std::function<void()> call) {
  if (!call) return;
  {
    std::lock_guard guard(m_lock);
    if (m_deferred) {
      m_waiting.push_back({nullptr, 0, std::move(call)});
      return;
    }
  }
  call();
}

int UpdateHandler::flush() {
  std::vector<Waiting> due;
  {
    std::lock_guard guard(m_lock);
    // The queue is taken whole under the lock; anything queued by the deliveries below lands in
    // the fresh m_waiting and waits for the next flush.
    due.swap(m_waiting);
  }
  int delivered = 0;
  // An object ended meanwhile has no dependents left, so its changes reach
  // nobody.
  for (Waiting& w : due) {
    if (w.call) {
      w.call();
    } else {
      deliver(w.object, w.message);
    }
    // Counted per entry, including changes whose object has no dependents, so the result is
    // entries processed rather than updates received.
    ++delivered;
  }
  return delivered;
}

void UpdateHandler::deliver(FUnknown* object, int32 message) {
  std::vector<IDependent*> targets;
  {
    std::lock_guard guard(m_lock);
    auto it = m_dependents.find(object);
    if (it == m_dependents.end()) return;
    // A copy, so dependents may change the registrations during the loop without invalidating it.
    targets = it->second;
    // On kDestroyed the list is erased before delivery: every dependent in the copy hears the end,
    // and their later removeDependent calls answer kResultFalse.
    if (message == IDependent::kDestroyed) m_dependents.erase(it);
  }
  for (IDependent* dependent : targets) {
    // A dependent removed by an earlier one in this round hears nothing more.
    if (message != IDependent::kDestroyed) {
      std::lock_guard guard(m_lock);
      auto it = m_dependents.find(object);
      if (it == m_dependents.end() ||
          std::find(it->second.begin(), it->second.end(), dependent) == it->second.end())
        continue;
    }
    // Called without the lock held, for the same reason as in notify().
    dependent->update(object, message);
  }
}

int UpdateHandler::dependentCount(FUnknown* object) const {
  std::lock_guard guard(m_lock);
  auto it = m_dependents.find(object);
  return it == m_dependents.end() ? 0 : int(it->second.size());
}

int UpdateHandler::totalDependents() const {
  std::lock_guard guard(m_lock);
  int n = 0;
  for (const auto& [object, list] : m_dependents) n += int(list.size());
  return n;
}

void UpdateHandler::clear() {
  std::lock_guard guard(m_lock);
  m_dependents.clear();
  // Queued calls are discarded without being run.
  m_waiting.clear();
}

// ---- EmuValue -----------------------------------------------------------

EmuValue::EmuValue(Shape shape, EmuDevice* owner, UpdateHandler* updates)
    : m_shape(std::move(shape)), m_owner(owner), m_updates(updates) {}

double EmuValue::value() const { return m_shape.value; }

namespace {
// A zero or inverted range gives 0. Example: -6 on -60...6 gives 54 / 66, about 0.818.
double normalizedOf(double value, double minimum, double maximum) {
  const double range = maximum - minimum;
  return range > 0 ? std::clamp((value - minimum) / range, 0.0, 1.0) : 0.0;
}
}  // namespace

tresult EmuValue::getInt(int32* value) {
  if (!value) return kInvalidArgument;
  const double n = normalizedOf(m_shape.value, m_shape.minimum, m_shape.maximum);
  // kContinuous spreads 0...kContinuousIntMax over the range (0.818 gives 818); a step count
  // counts steps from the rounded minimum (3 on 0...7 with 8 steps gives 3); kRoundedPlain just
  // rounds the plain value.
  if (m_shape.steps == kContinuous) {
    *value = int32(std::lround(n * kContinuousIntMax));
  } else if (m_shape.steps > 0) {
    *value = int32(std::lround(m_shape.minimum)) + int32(std::lround(n * (m_shape.steps - 1)));
  } else {
    *value = int32(std::lround(m_shape.value));
  }
  return kResultOk;
}
tresult EmuValue::getIntMin(int32* value) {
  if (!value) return kInvalidArgument;
  *value = m_shape.steps == kContinuous ? 0 : int32(std::lround(m_shape.minimum));
  return kResultOk;
}
tresult EmuValue::getIntMax(int32* value) {
  if (!value) return kInvalidArgument;
  // Matches getInt()'s largest result: 8 steps from minimum 0 give 7.
  if (m_shape.steps == kContinuous) {
    *value = kContinuousIntMax;
  } else if (m_shape.steps > 0) {
    *value = int32(std::lround(m_shape.minimum)) + m_shape.steps - 1;
  } else {
    *value = int32(std::lround(m_shape.maximum));
  }
  return kResultOk;
}

double EmuValue::admissible(double value) const {
  // Clamping comes first, so the snapping below always starts inside the range.
  value = std::clamp(value, m_shape.minimum, m_shape.maximum);
  // A single step can only be the minimum.
  if (m_shape.steps == 1) return m_shape.minimum;
  if (m_shape.steps > 1) {
    const double step = (m_shape.maximum - m_shape.minimum) / (m_shape.steps - 1);
    // Snaps to the nearest grid point: on 0...7 with 8 steps the step is 1 and 3.4 becomes 3.
    // kContinuous and kRoundedPlain are only clamped.
    if (step > 0) value = m_shape.minimum + std::round((value - m_shape.minimum) / step) * step;
  }
  return value;
}

std::u16string EmuValue::text() const {
  // A non-empty fixedText always replaces the number; otherwise two decimals are shown, so -6
  // reads "-6.00".
  if (m_shape.textOnly || !m_shape.fixedText.empty()) return m_shape.fixedText;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", m_shape.value);
  return toUtf16(buffer);
}

tresult EmuValue::getDisplayText(char16* text, int32 capacity) {
  // Truncated to kMaxTextLength before copyText fits it to the caller's buffer.
  return copyText(this->text().substr(0, kMaxTextLength), text, capacity);
}

tresult EmuValue::getFloat(double* value) {
  if (!value) return kInvalidArgument;
  *value = m_shape.value;
  return kResultOk;
}
// The flags are ignored; the write observer is told even when set() changed nothing, since
// clamping may leave the value as it was.
tresult EmuValue::setFloat(double value, int32) {
  if (!std::isfinite(value)) return kInvalidArgument;
  set(value);
  written();
  return kResultOk;
}
tresult EmuValue::getFloatMin(double* value) {
  if (!value) return kInvalidArgument;
  *value = m_shape.minimum;
  return kResultOk;
}
tresult EmuValue::getFloatMax(double* value) {
  if (!value) return kInvalidArgument;
  *value = m_shape.maximum;
  return kResultOk;
}
tresult EmuValue::getFloatDefault(double* value) {
  if (!value) return kInvalidArgument;
  *value = m_shape.defaultValue;
  return kResultOk;
}
tresult EmuValue::getNormalized(double* value) {
  if (!value) return kInvalidArgument;
  *value = normalizedOf(m_shape.value, m_shape.minimum, m_shape.maximum);
  return kResultOk;
}
tresult EmuValue::setNormalized(double value, int32 flags) {
  if (!std::isfinite(value)) return kInvalidArgument;
  value = std::clamp(value, 0.0, 1.0);
  // Clamped to 0...1 and mapped onto the plain range: 0.5 on -60...6 becomes -27.
  return setFloat(m_shape.minimum + value * (m_shape.maximum - m_shape.minimum), flags);
}
tresult EmuValue::touch(TBool on) {
  // Only recorded; no dependent is notified of a touch.
  m_touched = on != 0;
  return kResultOk;
}
// The cast picks the IDevice base of EmuDevice as the FUnknown answered; null after detach().
FUnknown* EmuValue::getOwner() { return m_owner ? static_cast<IDevice*>(m_owner) : nullptr; }

void EmuValue::set(double value) {
  if (!std::isfinite(value)) return;
  // An equal value after snapping sends no notification and moves no linked value.
  value = admissible(value);
  if (value == m_shape.value) return;
  m_shape.value = value;
  if (m_updates) m_updates->notify(static_cast<IValue*>(this), IDependent::kChanged);
  // Set by the value that moved this one, which stops the change from travelling further.
  if (m_following) return;
  // A linked value follows without echoing back.
  const double n = normalizedOf(value, m_shape.minimum, m_shape.maximum);
  // Marking itself first keeps a partner from moving this value back. Example: a 0...1 quick
  // control set to 0.75 moves a linked -24...24 gain to 12.
  m_following = true;
  for (EmuValue* other : m_linked) {
    if (other->m_following) continue;
    other->m_following = true;
    other->set(other->m_shape.minimum + n * (other->m_shape.maximum - other->m_shape.minimum));
    other->m_following = false;
  }
  m_following = false;
}

void EmuValue::written() {
  // Only interface writes reach the observer; set() by the host does not.
  if (m_writeObserver) m_writeObserver(*this);
}

void EmuValue::link(EmuValue* other) {
  if (!other || other == this) return;
  // Links both ways without duplicates, so either side can move the other.
  if (std::find(m_linked.begin(), m_linked.end(), other) == m_linked.end()) m_linked.push_back(other);
  if (std::find(other->m_linked.begin(), other->m_linked.end(), this) == other->m_linked.end())
    other->m_linked.push_back(this);
}

void EmuValue::unlinkAll() {
  // Removes this value from every partner's list before forgetting its own.
  for (EmuValue* other : m_linked) std::erase(other->m_linked, this);
  m_linked.clear();
}

void EmuValue::setText(const std::u16string& text) {
  m_shape.fixedText = text;
  // Notifies even when the text is unchanged.
  if (m_updates) m_updates->notify(static_cast<IValue*>(this), IDependent::kChanged);
}

// ---- EmuDevice ----------------------------------------------------------

EmuDevice::EmuDevice(std::string className, std::u16string displayName, UpdateHandler* updates)
    : m_className(std::move(className)), m_displayName(std::move(displayName)), m_updates(updates) {}

EmuDevice::~EmuDevice() {
  for (auto& value : m_values) {
    // Partners must not keep a pointer to a value that may outlive or die with its device; detach
    // leaves remaining references to a value with no owner.
    value->unlinkAll();
    value->detach();
  }
}

tresult EmuDevice::getDisplayName(char16* text, int32 capacity) {
  return copyText(m_displayName, text, capacity);
}

IValue* EmuDevice::getValue(FIDString name) {
  if (!name) return nullptr;
  EmuValue* found = value(name);
  // The caller receives its own reference, unlike getSubDevice, which lends its pointer.
  if (found) found->addRef();
  return found;
}

tresult EmuDevice::getValueDisplayName(int32 tag, char16* text, int32 capacity) {
  for (const auto& value : m_values)
    if (value->getTag() == tag) return copyText(toUtf16(value->name()), text, capacity);
  return kResultFalse;
}

IDevice* EmuDevice::getSubDevice(int32 index) {
  if (index < 0 || index >= int32(m_subDevices.size())) return nullptr;
  // Borrowed: no reference is added for sub-devices.
  return m_subDevices[std::size_t(index)].get();
}

IValue* EmuDevice::getValueByIndex(int32 index) {
  if (index < 0 || index >= int32(m_values.size())) return nullptr;
  EmuValue* value = m_values[std::size_t(index)].get();
  value->addRef();
  return value;
}

IValue* EmuDevice::getValueByTag(int32 tag) {
  for (const auto& value : m_values)
    if (value->getTag() == tag) {
      value->addRef();
      return value.get();
    }
  return nullptr;
}

IDevice* EmuDevice::getSubDeviceByName(FIDString name) {
  if (!name) return nullptr;
  for (const auto& device : m_subDevices)
    if (device->className() == name) return device.get();
  // Some devices are known by what the host shows ("Channel EQ").
  const std::u16string shown = toUtf16(name);
  for (const auto& device : m_subDevices)
    if (device->displayName() == shown) return device.get();
  return nullptr;
}

EmuValue* EmuDevice::addValue(EmuValue::Shape shape) {
  // The value's initial reference belongs to m_values.
  m_values.emplace_back(new EmuValue(std::move(shape), this, m_updates));
  return m_values.back().get();
}

EmuValue* EmuDevice::value(const std::string& name) const {
  for (const auto& value : m_values)
    if (value->name() == name) return value.get();
  return nullptr;
}

EmuDevice* EmuDevice::addSubDevice(EmuDevice* device) {
  m_subDevices.emplace_back(device);
  return device;
}

void EmuDevice::destroy() {
  // Sub-devices go first, so their dependents hear the end before this device's.
  for (auto& device : m_subDevices) device->destroy();
  for (auto& value : m_values) value->unlinkAll();
  // Without an update handler only the links are cut.
  if (!m_updates) return;
  for (auto& value : m_values) m_updates->notify(static_cast<IValue*>(value.get()), IDependent::kDestroyed);
  m_updates->notify(static_cast<IDevice*>(this), IDependent::kDestroyed);
}

}  // namespace hostemu
