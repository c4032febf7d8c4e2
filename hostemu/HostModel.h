#pragma once

// The emulated host's object model: values, devices and the update handler
// that tells dependents about changes. Everything here lives on the host's
// main thread except where a class says otherwise.

#include "hostemu/HostObject.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hostemu {

// Dependents are not counted: one removes itself before it goes, as the
// interface asks of it.
class UpdateHandler final : public RefCounted<IUpdateHandler> {
public:
  tresult addDependent(FUnknown* object, IDependent* dependent) override;
  tresult removeDependent(FUnknown* object, IDependent* dependent) override;

  // Tells every dependent of `object`; they may add or remove dependents
  // meanwhile. After kDestroyed the object's dependents are forgotten.
  // Deferred, a change waits for the next flush(); the end of an object is
  // always told at once (and drops the changes still waiting for it).
  void notify(FUnknown* object, int32 message);
  // Any other host call-back (project notifications) in the same order as
  // the changes: at once, or at the next flush() when deferred.
  void post(std::function<void()> call);
  void setDeferred(bool deferred) { m_deferred = deferred; }
  bool deferred() const { return m_deferred; }
  // Delivers what waited when the flush began (what those deliveries cause
  // waits for the next one); answers how many were delivered.
  int flush();
  int dependentCount(FUnknown* object) const;
  int totalDependents() const;
  // Forgets every dependent (the host is going away).
  void clear();

private:
  ~UpdateHandler() override;
  void deliver(FUnknown* object, int32 message);
  struct Waiting {
    FUnknown* object = nullptr;  // null: `call`
    int32 message = 0;
    std::function<void()> call;
  };
  mutable std::mutex m_lock;
  std::map<FUnknown*, std::vector<IDependent*>> m_dependents;
  std::vector<Waiting> m_waiting;
  bool m_deferred = false;
};

class EmuDevice;

// A host value: a plain float between a minimum and a maximum, with its
// integer and normalized forms, a display text and a touch flag.
class EmuValue final : public RefCounted<IValue2> {
public:
  // How the value's integer form relates to its plain value.
  static constexpr int32 kRoundedPlain = -1;  // the plain value rounded (indexes, flags)
  static constexpr int32 kContinuous = 0;     // 0...kContinuousIntMax over the range
  static constexpr int32 kContinuousIntMax = 1000;
  struct Shape {
    std::string name;
    int32 tag = 0;
    double value = 0, minimum = 0, maximum = 1, defaultValue = 0;
    std::u16string fixedText;  // shown instead of the number when set
    // kRoundedPlain, kContinuous, or the number of steps: the plain value
    // then takes that many evenly spaced values and the integer form runs
    // from the rounded minimum, one a step.
    int32 steps = kRoundedPlain;
    bool textOnly = false;  // shows fixedText even when that is empty
  };
  // Told after every write through the interface (by the extension), with
  // the value as it now is.
  using WriteObserver = std::function<void(EmuValue& value)>;
  EmuValue(Shape shape, EmuDevice* owner, UpdateHandler* updates);

  int32 getTag() override { return m_shape.tag; }
  tresult getInt(int32* value) override;
  tresult getIntMin(int32* value) override;
  tresult getIntMax(int32* value) override;
  tresult getDisplayText(char16* text, int32 capacity) override;
  tresult getFloat(double* value) override;
  tresult setFloat(double value, int32 flags) override;
  tresult getFloatMin(double* value) override;
  tresult getFloatMax(double* value) override;
  tresult getFloatDefault(double* value) override;
  tresult getNormalized(double* value) override;
  tresult setNormalized(double value, int32 flags) override;
  tresult touch(TBool on) override;
  FUnknown* getOwner() override;

  const std::string& name() const { return m_shape.name; }
  double value() const;
  bool touched() const { return m_touched; }
  // Set by the host itself; dependents hear of it as of any change.
  void set(double value);
  void setText(const std::u16string& text);
  // The owner is going away: the value answers no owner from now on.
  void detach() { m_owner = nullptr; }
  const Shape& shape() const { return m_shape; }
  // Nearest value the parameter can take (range and steps).
  double admissible(double value) const;
  void setWriteObserver(WriteObserver observer) { m_writeObserver = std::move(observer); }
  // Values that follow this one (a quick control and its target): a change
  // of either moves the other to the same normalized position.
  void link(EmuValue* other);
  void unlinkAll();
  std::u16string text() const;

private:
  void written();
  Shape m_shape;
  EmuDevice* m_owner;
  UpdateHandler* m_updates;
  bool m_touched = false;
  bool m_following = false;
  WriteObserver m_writeObserver;
  std::vector<EmuValue*> m_linked;  // borrowed: linked values share their device tree
};

// A host device: identifier, display name, values, sub-devices.
class EmuDevice : public RefCounted<IDevice, IDeviceGetter> {
public:
  EmuDevice(std::string className, std::u16string displayName, UpdateHandler* updates);

  FIDString getClassName() override { return m_className.c_str(); }
  tresult getDisplayName(char16* text, int32 capacity) override;
  IValue* getValue(FIDString name) override;
  tresult getValueDisplayName(int32 tag, char16* text, int32 capacity) override;
  int32 countSubDevices() override { return int32(m_subDevices.size()); }
  IDevice* getSubDevice(int32 index) override;
  int32 countValues() override { return int32(m_values.size()); }
  IValue* getValueByIndex(int32 index) override;
  IValue* getValueByTag(int32 tag) override;
  IDevice* getSubDeviceByName(FIDString name) override;

  EmuValue* addValue(EmuValue::Shape shape);
  EmuValue* value(const std::string& name) const;
  // Takes over the caller's reference.
  EmuDevice* addSubDevice(EmuDevice* device);
  const std::string& className() const { return m_className; }
  const std::u16string& displayName() const { return m_displayName; }
  void setDisplayName(std::u16string name) { m_displayName = std::move(name); }
  // Tells dependents of the device, its values and sub-devices that they
  // are gone, and drops them (before the host releases the device).
  void destroy();

protected:
  ~EmuDevice() override;
  UpdateHandler* updates() const { return m_updates; }

private:
  std::string m_className;
  std::u16string m_displayName;
  UpdateHandler* m_updates;
  std::vector<Owned<EmuValue>> m_values;
  std::vector<Owned<EmuDevice>> m_subDevices;
};

}  // namespace hostemu
