#pragma once

// The host's project tree: what the user selects in it and where a track's
// mixer channel and automation are.

#include "extension/host/HostBase.h"

namespace cantor {

class IDevice;
class IProject;

class IProjectNotification : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x6805BDA2, 0xA3D14871, 0xB6CA176D, 0x06FACB0F);
  virtual void projectActivated(IProject* project) = 0;
  virtual void projectDeactivated(IProject* project) = 0;
  virtual void projectAdded(IProject* project) = 0;
  virtual void projectRemoved(IProject* project) = 0;
  // kResultOk lets the project close.
  virtual tresult canProjectClose(IProject* project) = 0;
};

class IProjectInformation : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x17ADED44, 0x80B545AA, 0x909BC4A2, 0x0C003D30);
  virtual tresult registerNotification(IProjectNotification* notification) = 0;
  virtual tresult unregisterNotification(IProjectNotification* notification) = 0;
  virtual IProject* getActiveProject() = 0;  // borrowed, or null
};

// Query it for IProjectObject to walk its tree.
class IProject : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x858E8E26, 0x975D4D3E, 0x81D103D1, 0xA3E31D64);
  // Yes when the user's selection is in the mixer rather than the track list.
  virtual TBool isMixerSelected() = 0;
};

class IProjectObject : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x3BEB8A6D, 0x5FC34512, 0x9CE4EBBE, 0x19B68F0D);
  virtual int32 countChildren() = 0;
  virtual IProjectObject* getChild(int32 index) = 0;  // borrowed, or null
  virtual FIDString getKind() = 0;                     // "track", ...
  virtual TBool isSelected() = 0;
};

class IAutomation;

// Offered by project objects of the kind "track".
class ITrack2 : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0x54DA7A4C, 0x4830423E, 0x945A545B, 0xB2644C4C);
  virtual TBool isSelected() = 0;
  virtual IDevice* getChannelDevice() = 0;  // the track's mixer channel; borrowed, or null
  virtual IAutomation* getAutomation() = 0;  // borrowed, or null
};

class IAutomation : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0xE089C524, 0x16F84103, 0xA5FC9FBA, 0x4BE682FC);
  virtual TBool isVisible() = 0;
  virtual int32 countEntries() = 0;
  // Borrowed; query it for IAutomationTrack.
  virtual IProjectObject* getEntry(int32 index) = 0;
};

class IAutomationTrack : public FUnknown {
public:
  static constexpr FUID iid = FUID::Make(0xE5858F61, 0x35224254, 0xB363A1E2, 0xAF401057);
  virtual TBool isActive() = 0;
};

}  // namespace cantor
