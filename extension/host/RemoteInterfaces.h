#pragma once

// Remote devices (hardware controllers) and plug-and-play detectors.
// The slot orders of IHWRemote and IHWRemoteStandard are fixed: both sides
// of the module boundary call through them.

#include "extension/host/HostBase.h"

namespace cantor {

// One MIDI event from the remote device's input port. Short messages carry
// their bytes here; System Exclusive data is fetched with
// IHWRemoteStandard::getMIDISysexData while the event is being handled.
struct RemoteMidiEvent {
  uint8 status;  // with the channel in the low nibble; 0xF0 for System Exclusive
  uint8 data1;
  uint8 data2;
  uint8 reserved;
  int32 sysexLength;  // bytes of System Exclusive data, 0 for short messages
};

// One user function entry (IHWRemoteStandard::addUserFunctions).
struct RemoteUserFunction {
  FIDString name;
  FIDString text1;
  FIDString text2;
};

// Remote properties (IHWRemoteStandard::setRemoteProperty); their meaning is
// the host's.
inline constexpr uint32 kRemotePropertyMidi = fourCC("midi");
inline constexpr uint32 kRemotePropertyFetch = fourCC("ftch");
inline constexpr uint32 kRemotePropertyWrng = fourCC("wrng");
inline constexpr uint32 kRemotePropertyMiex = fourCC("miex");
inline constexpr uint32 kRemotePropertyHbs = fourCC("?hbs");

// A bank of a remote device: layers, and per layer the host functions its
// controls drive. Borrowed from the IHWRemoteStandard that made it.
class IHWRemoteBank : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0xC0388057, 0xBFD44C60, 0xB0349730, 0xAC3C4729);
  virtual tresult addLayer(FIDString layer) = 0;
  // The control drives the value `value` of the host device `device`.
  virtual tresult assignValue(FIDString layer, int32 control, FIDString device, FIDString value,
                              int32 flags) = 0;
  // The control performs the host command (category, command).
  virtual tresult assignCommand(FIDString layer, int32 control, FIDString category,
                                FIDString command, int32 flags) = 0;
  // A group of controls that play one role together (a jog wheel, a Pivot
  // Knob, user functions); the group's number, or -1 when not created.
  virtual int32 createGroup(FIDString name, FIDString type, int32 arg1, int32 arg2,
                            int32 arg3) = 0;
  // The control takes `role` in the group while `layer` is active. A control
  // of -1 assigns the user function named `role` itself.
  virtual tresult assignGroupControl(int32 group, FIDString layer, int32 control,
                                     FIDString role) = 0;
  virtual tresult setGroupAttribute(int32 group, FIDString attribute) = 0;
};

// What the host gives each remote device: its MIDI, its controls and banks,
// and the host's standard handling of control values.
class IHWRemoteStandard : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x09389B06, 0xEB614A87, 0xA8300AB3, 0x4A52D00E);
  virtual tresult setRemoteProperty(uint32 property, int32 value) = 0;
  virtual tresult setRemoteName(const char16* name) = 0;
  virtual tresult setRemoteFamilyID(FIDString family) = 0;
  virtual tresult open() = 0;
  virtual tresult close() = 0;
  virtual tresult resetAll() = 0;
  virtual tresult addUserFunctions(int32 count, const RemoteUserFunction* functions) = 0;
  virtual IHWRemoteBank* createBank(FIDString name) = 0;  // borrowed, or null
  virtual IHWRemoteBank* getBank(FIDString name) = 0;     // borrowed, or null
  // The host's own handling of an event the device does not take.
  virtual tresult doMidiEvent(const RemoteMidiEvent* event) = 0;
  // The event's System Exclusive bytes (F0 ... F7), valid until the
  // device's doMidiEvent returns; kResultFalse for a short message.
  virtual tresult getMIDISysexData(const RemoteMidiEvent* event, const uint8** data,
                                   int32* length) = 0;
  virtual tresult getMIDIData(const RemoteMidiEvent* event, int32* status, int32* data1,
                              int32* data2) = 0;
  // The host's standard handling of a control value (its assignments).
  virtual tresult changeValue(int32 control, int32 value) = 0;
  // Sends the control's MIDI message with `value` to the keyboard (lamps).
  // `control` is the host's handle of the control, null when unknown;
  // `index` its number in declaration order.
  virtual tresult sendController(void* control, int32 index, int32 value) = 0;
  virtual tresult sendEventStandard(const RemoteMidiEvent* event) = 0;
  // Sends raw bytes (a whole System Exclusive message) to the keyboard.
  virtual tresult sendStandard(const uint8* data, int32 length) = 0;
  virtual tresult setBankStandard(FIDString bank) = 0;
  virtual tresult setLayerStandard(FIDString layer) = 0;
  virtual tresult requestReset() = 0;
  // Declares a control; answers its number (declaration order) or -1.
  virtual int32 addRemoteControl(FIDString name, int32 status, int32 channel, int32 data1,
                                 int32 maxValue, int32 flags) = 0;
  virtual int32 getRemoteControl(FIDString name) = 0;  // number, or -1
  virtual tresult getRemoteControlAddr(int32 control, int32* status, int32* channel,
                                       int32* data1) = 0;
  virtual tresult forceRemoteControlUpdate(int32 control) = 0;
  virtual tresult getValueProperties(int32 control, int32* minValue, int32* maxValue,
                                     int32* flags) = 0;
  // Text and name of the host value assigned to the control.
  virtual tresult getValueText(int32 control, char16* text, int32 capacity) = 0;
  virtual tresult getValueName(int32 control, char16* text, int32 capacity) = 0;
  // Text displays: a number, or -1.
  virtual int32 addTextDisplay(FIDString name, int32 rows, int32 columns) = 0;
  virtual tresult getTextDisplayData(int32 display, int32* rows, int32* columns) = 0;
  virtual tresult setTextDisplayData(int32 display, int32 rows, int32 columns) = 0;
  virtual tresult getTextDisplayRow(int32 display, int32 row, char16* text, int32 capacity) = 0;
  virtual tresult setTextDisplayRow(int32 display, int32 row, const char16* text) = 0;
  virtual tresult requestDisplaySwitch(int32 display) = 0;
};

// A remote device's own face. The host calls init once with its standard,
// open when the ports are connected, then the event calls, close and term.
class IHWRemote : public IPluginBase {
public:
  static constexpr FUID iid = FUID::Make(0x3CD20989, 0x6C2B4408, 0xB518C0A7, 0x128CB3D3);
  // The device keeps `standard` (without adding a reference: the host keeps
  // it alive until term returns). False: the host drops the device.
  virtual TBool init(IHWRemoteStandard* standard) = 0;
  virtual TBool term() = 0;
  virtual tresult open() = 0;
  virtual tresult close() = 0;
  virtual tresult resetAll() = 0;
  // A control moved. May be called on the host's MIDI thread.
  virtual tresult changeValue(int32 control, int32 value) = 0;
  // A MIDI event that no control took (System Exclusive, among others). May
  // be called on the host's MIDI thread.
  virtual tresult doMidiEvent(const RemoteMidiEvent* event) = 0;
  // The host shows a value on a control (lamp); `index` is the control's
  // number, `control` the host's handle of it.
  virtual tresult sendController(void* control, int32 index, int32 value) = 0;
  virtual tresult sendText(int32 display, int32 row, const char16* text) = 0;
  virtual tresult activateBank(FIDString bank) = 0;
  virtual tresult deactivateBank(FIDString bank) = 0;
  virtual tresult activateLayer(FIDString layer) = 0;
  // Called regularly on the host's main thread from a successful init to
  // term, whether the device is open or not.
  virtual void onIdle() = 0;
};

// What a detector tells the host about the devices it installs.
struct DetectorInfo {
  char8 deviceType[128];     // first field: the class category it installs
  char8 name[128];           // second field
  char8 detectionType[128];  // third field: how it detects
};

// Plug-and-play detection, created by the host from a factory class of the
// category "Device Detection".
class IDetector : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x9AF1C42F, 0x14A7430C, 0xBD1FFE71, 0xCD9947B5);
  virtual tresult detect() = 0;
  virtual tresult getDeviceTypeInfo(DetectorInfo* info) = 0;
};

}  // namespace cantor
