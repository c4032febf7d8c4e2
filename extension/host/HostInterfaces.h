#pragma once

// The host's services that the extension obtains through IHostClasses, and
// the call-back interfaces it registers with them.

#include "extension/host/HostBase.h"

namespace cantor {

class IPort;

// Queried on the context given to the extension service's initialize.
class IHostClasses : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x736781FD, 0x113A4CAC, 0xBD04DCBA, 0x9A7D269D);
  // A counted reference to the service that offers the interface `iid`
  // (IActionManager, IProjectInformation, IPlatform, IPlatform2,
  // IUpdateHandler, IDeviceList, IDeviceList2, IPortRegistry, ITranslator2,
  // ITransportDevice); kNoInterface and null when the host has none.
  virtual tresult getService(const TUID iid, void** obj) = 0;
};

// Queried on the same context: who the host is.
class IHostApplicationW : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x5F3F5F7A, 0xDEBE48DA, 0xB94CA46D, 0x60DB9AC3);
  virtual tresult getName(char16* text, int32 capacity) = 0;
  virtual tresult getVersion(char16* text, int32 capacity) = 0;
  virtual tresult getBuild(char16* text, int32 capacity) = 0;
};

// Called regularly on the host's main thread once registered.
class IIdleHandler : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x052EC8BC, 0xCA6F4606, 0xBBB53252, 0x5300612C);
  virtual void onIdle() = 0;
};

class IPlatform : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x34DE3D89, 0x723E4CBF, 0x8D31D243, 0xB44D8C4A);
  virtual tresult registerIdleHandler(IIdleHandler* handler) = 0;
  virtual tresult unregisterIdleHandler(IIdleHandler* handler) = 0;
  // The host's clock in milliseconds; kResultFalse when it cannot be read.
  virtual tresult getCurrentTime(int64* milliseconds) = 0;
};

class IPlatform2 : public IPlatform {
public:
  static constexpr FUID iid = FUID::Make(0xA8300AAA, 0x970C4534, 0xB1111948, 0x7E4C1C8A);
  // Asked before the extension shuts down: false keeps it running.
  virtual TBool isTerminationAllowed() = 0;
};

// Registered with IUpdateHandler for one host object.
class IDependent : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x02F77B32, 0x4BA94F10, 0x982EC91D, 0x7B01469C);
  enum Message : int32 { kChanged = 1, kDestroyed = 2 };
  virtual void update(FUnknown* changedObject, int32 message) = 0;
};

class IUpdateHandler : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x81CB562E, 0x8B3B46D0, 0x8D6B7E5B, 0x66C28828);
  // Watches any object the host handed out (device, value, ...). Adding the
  // same pair twice keeps one registration.
  virtual tresult addDependent(FUnknown* object, IDependent* dependent) = 0;
  virtual tresult removeDependent(FUnknown* object, IDependent* dependent) = 0;
};

class ITranslator2 : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x1C39F1BE, 0x29324498, 0x9FEF2C24, 0x006EB0EE);
  // The language of the host's user interface ("us" for English).
  virtual tresult getLanguageCode(char8* code, int32 capacity) = 0;
  // The host's translation of an English key; the key itself when the host
  // has none.
  virtual tresult getTranslation(const char16* englishKey, char16* text, int32 capacity) = 0;
};

class ITransportDevice : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0xA13FA2DC, 0x821A430B, 0xB066F6E3, 0xCCB3BC9C);
  virtual tresult getCursorPosition(double* position) = 0;
};

// Registered with IActionManager; asked to act on a declared action.
class IActionHandler : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x3808BB8D, 0x7EA3417B, 0xAD254580, 0x902D237C);
  // With `checkOnly` set the handler only says whether it would act.
  virtual tresult handleAction(FIDString category, FIDString name, TBool checkOnly) = 0;
};

class IActionManager : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0xDDC4A859, 0x3FA8429B, 0x912202C5, 0x082C148A);
  virtual tresult registerHandler(IActionHandler* handler) = 0;
  virtual tresult unregisterHandler(IActionHandler* handler) = 0;
  virtual tresult declareAction(FIDString category, FIDString name) = 0;
  virtual tresult removeAction(FIDString category, FIDString name) = 0;
  // Performs one of the host's own actions.
  virtual tresult performAction(FIDString category, FIDString name) = 0;
};

// The computer's ports as the host sees them.
class IPortRegistry : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0xC25A0E2D, 0xC3044BF1, 0xB8252AC7, 0x57E52FBE);
  virtual int32 countPorts() = 0;
  // Borrowed; null outside 0..countPorts()-1.
  virtual IPort* getPort(int32 index) = 0;
};

class IPort : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0xB1C8CE9E, 0x13EE4DD6, 0x93818894, 0xC7ADFFA6);
  virtual FIDString getType() = 0;   // "midi" or "audio"
  virtual FIDString getGroup() = 0;  // "system" for the computer's own ports
  // True for an input: the host reads from it (for MIDI, what the keyboard
  // sends arrives there). False for an output: the host writes to it.
  virtual TBool getDirection() = 0;
  virtual tresult getName(char16* text, int32 capacity) = 0;
  virtual tresult getDisplayName(char16* text, int32 capacity) = 0;
  virtual tresult setDisplayName(const char16* text) = 0;
};

}  // namespace cantor
