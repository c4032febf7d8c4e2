#include "hostemu/HostModel.h"

#include "hostemu/HostText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hostemu {

// ---- UpdateHandler ------------------------------------------------------

UpdateHandler::~UpdateHandler() = default;

tresult UpdateHandler::addDependent(FUnknown* object, IDependent* dependent) {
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
  if (list.empty()) m_dependents.erase(it);
  return kResultOk;
}

void UpdateHandler::notify(FUnknown* object, int32 message) {
  std::vector<IDependent*> targets;
  {
    std::lock_guard guard(m_lock);
    auto it = m_dependents.find(object);
    if (it == m_dependents.end()) return;
    targets = it->second;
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
}

// ---- EmuValue -----------------------------------------------------------

EmuValue::EmuValue(Spec spec, EmuDevice* owner, UpdateHandler* updates)
    : m_spec(std::move(spec)), m_owner(owner), m_updates(updates) {}

double EmuValue::value() const { return m_spec.value; }

tresult EmuValue::getInt(int32* value) {
  if (!value) return kInvalidArgument;
  *value = int32(std::lround(m_spec.value));
  return kResultOk;
}
tresult EmuValue::getIntMin(int32* value) {
  if (!value) return kInvalidArgument;
  *value = int32(std::lround(m_spec.minimum));
  return kResultOk;
}
tresult EmuValue::getIntMax(int32* value) {
  if (!value) return kInvalidArgument;
  *value = int32(std::lround(m_spec.maximum));
  return kResultOk;
}

std::u16string EmuValue::text() const {
  if (!m_spec.fixedText.empty()) return m_spec.fixedText;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", m_spec.value);
  return toUtf16(buffer);
}

tresult EmuValue::getDisplayText(char16* text, int32 capacity) {
  return copyText(this->text().substr(0, kMaxTextLength), text, capacity);
}

tresult EmuValue::getFloat(double* value) {
  if (!value) return kInvalidArgument;
  *value = m_spec.value;
  return kResultOk;
}
tresult EmuValue::setFloat(double value, int32) {
  if (!std::isfinite(value)) return kInvalidArgument;
  set(std::clamp(value, m_spec.minimum, m_spec.maximum));
  return kResultOk;
}
tresult EmuValue::getFloatMin(double* value) {
  if (!value) return kInvalidArgument;
  *value = m_spec.minimum;
  return kResultOk;
}
tresult EmuValue::getFloatMax(double* value) {
  if (!value) return kInvalidArgument;
  *value = m_spec.maximum;
  return kResultOk;
}
tresult EmuValue::getFloatDefault(double* value) {
  if (!value) return kInvalidArgument;
  *value = m_spec.defaultValue;
  return kResultOk;
}
tresult EmuValue::getNormalized(double* value) {
  if (!value) return kInvalidArgument;
  const double range = m_spec.maximum - m_spec.minimum;
  *value = range > 0 ? (m_spec.value - m_spec.minimum) / range : 0.0;
  return kResultOk;
}
tresult EmuValue::setNormalized(double value, int32 flags) {
  if (!std::isfinite(value)) return kInvalidArgument;
  value = std::clamp(value, 0.0, 1.0);
  return setFloat(m_spec.minimum + value * (m_spec.maximum - m_spec.minimum), flags);
}
tresult EmuValue::touch(TBool on) {
  m_touched = on != 0;
  return kResultOk;
}
FUnknown* EmuValue::getOwner() { return m_owner ? static_cast<IDevice*>(m_owner) : nullptr; }

void EmuValue::set(double value) {
  if (value == m_spec.value) return;
  m_spec.value = value;
  if (m_updates) m_updates->notify(static_cast<IValue*>(this), IDependent::kChanged);
}

void EmuValue::setText(const std::u16string& text) {
  m_spec.fixedText = text;
  if (m_updates) m_updates->notify(static_cast<IValue*>(this), IDependent::kChanged);
}

// ---- EmuDevice ----------------------------------------------------------

EmuDevice::EmuDevice(std::string className, std::u16string displayName, UpdateHandler* updates)
    : m_className(std::move(className)), m_displayName(std::move(displayName)), m_updates(updates) {}

EmuDevice::~EmuDevice() {
  for (auto& value : m_values) value->detach();
}

tresult EmuDevice::getDisplayName(char16* text, int32 capacity) {
  return copyText(m_displayName, text, capacity);
}

IValue* EmuDevice::getValue(FIDString name) {
  if (!name) return nullptr;
  EmuValue* found = value(name);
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
  return nullptr;
}

EmuValue* EmuDevice::addValue(EmuValue::Spec spec) {
  m_values.emplace_back(new EmuValue(std::move(spec), this, m_updates));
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
  for (auto& device : m_subDevices) device->destroy();
  if (!m_updates) return;
  for (auto& value : m_values) m_updates->notify(static_cast<IValue*>(value.get()), IDependent::kDestroyed);
  m_updates->notify(static_cast<IDevice*>(this), IDependent::kDestroyed);
}

}  // namespace hostemu
