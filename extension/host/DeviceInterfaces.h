#pragma once

// The host's devices (mixer channels, instruments, transport, remote
// devices...) and their values.

#include "extension/host/HostBase.h"

namespace cantor {

class IPort;
class IValue;

class IDevice : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x3D8324E0, 0x8DC740D5, 0x804D1C2F, 0x59F5DA7B);
  // The device's identifier (8-bit, may be empty); stays valid while the
  // device lives.
  virtual FIDString getClassName() = 0;
  virtual tresult getDisplayName(char16* text, int32 capacity) = 0;
  // Counted reference to the value of that name, or null.
  virtual IValue* getValue(FIDString name) = 0;
  // The display name the device gives the value with that tag.
  virtual tresult getValueDisplayName(int32 tag, char16* text, int32 capacity) = 0;
  virtual int32 countSubDevices() = 0;
  // Borrowed; null outside 0..countSubDevices()-1.
  virtual IDevice* getSubDevice(int32 index) = 0;
  // The device's own values in order, and by tag (counted references).
  virtual int32 countValues() = 0;
  virtual IValue* getValueByIndex(int32 index) = 0;
  virtual IValue* getValueByTag(int32 tag) = 0;
};

// Offered by some devices: a sub-device by its name.
class IDeviceGetter : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x1053CDD2, 0xD09A4D3C, 0xB708495F, 0xA68A3556);
  virtual IDevice* getSubDeviceByName(FIDString name) = 0;  // borrowed
};

// Offered by devices that can be wired to ports or to other devices.
class IConnector : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x7F1B156E, 0x52E6451E, 0xB742E332, 0xC4D30C0E);
  // A remote device takes one input and one output port (IPort::getDirection).
  virtual tresult connect(IPort* port) = 0;
  virtual TBool isConnectedTo(IDevice* device) = 0;
};

class IValue : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x6AAF39FD, 0x5BE54CC8, 0xBD460230, 0x816A7D1D);
  virtual int32 getTag() = 0;
  virtual tresult getInt(int32* value) = 0;
  virtual tresult getIntMin(int32* value) = 0;
  virtual tresult getIntMax(int32* value) = 0;
  // At most kMaxTextLength characters.
  virtual tresult getDisplayText(char16* text, int32 capacity) = 0;
};

class IValue2 : public IValue {
public:
  static constexpr FUID iid = FUID::Make(0xF732BFA0, 0x4C7049FF, 0xB744C894, 0x9C2D4F19);
  // Write flags: how the host records the change is the host's.
  enum WriteFlags : int32 { kNoWriteFlags = 0 };
  virtual tresult getFloat(double* value) = 0;
  virtual tresult setFloat(double value, int32 flags) = 0;
  virtual tresult getFloatMin(double* value) = 0;
  virtual tresult getFloatMax(double* value) = 0;
  virtual tresult getFloatDefault(double* value) = 0;
  virtual tresult getNormalized(double* value) = 0;
  virtual tresult setNormalized(double value, int32 flags) = 0;
  // Touch on while a control holds the value (automation recording).
  virtual tresult touch(TBool on) = 0;
  // The object that owns the value (query it for IDevice); borrowed.
  virtual FUnknown* getOwner() = 0;
};

class IDevice;

// The host's top-level devices ("Mixer", "VST Mixer", "Transport", the
// remote devices...), matched by identifier (IDevice::getClassName).
class IDeviceList : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x321F9F44, 0x40F440C9, 0x84947C68, 0x1BF3D01E);
  // The index-th device with that identifier; borrowed, or null.
  virtual IDevice* getDevice(FIDString name, int32 index) = 0;
  virtual int32 countDevices(FIDString name) = 0;
};

class IDeviceList2 : public IDeviceList {
public:
  static constexpr FUID iid = FUID::Make(0x284EACD9, 0x749943C8, 0x938E53F4, 0xDBB55C4D);
  enum CreateFlags : int32 {
    kCreateOnly = 0,
    kPlugAndPlay = 1,  // created by detection: the host opens it once connected
  };
  // Creates a device of a factory class (a remote device for the class
  // category "Remote Devices"); borrowed, or null.
  virtual IDevice* createDevice(const TUID classId, int32 index, int32 flags) = 0;
  virtual tresult removeDevice(IDevice* device) = 0;
};

}  // namespace cantor
