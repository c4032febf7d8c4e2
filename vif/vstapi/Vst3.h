/*
 * Lays out the VST 3 interfaces as plug-in binaries expect them. The plugabi base types are
 * re-exported into vstapi::vst3. Three interface classes then fix their virtual slot order, two
 * records are size-checked, and FUID constants identify each interface. There is no code here:
 * correctness rests entirely on declaration order, record sizes and identifier values.
 */
#pragma once

// The parts of the VST 3 binary interface that the info finder uses beyond
// the shared base and factory (shared/plugabi/PluginBase.h): the component and edit
// controller with their parameter and unit records, result codes and the
// interface identifiers. Written from the published values. The interfaces
// are plain abstract classes without destructors so that their virtual tables
// match the plug-ins' ones slot for slot.

#include "shared/plugabi/PluginBase.h"

// The same calling attribute as the shared plugabi code, so calls into plug-in code from here and
// from VstModule agree.
#define VSTAPI_FOREIGN_CALLS PLUGABI_FOREIGN_CALLS

namespace vstapi::vst3 {

// The base and factory interfaces are shared with the host extension.
using plugabi::int8;
using plugabi::int16;
using plugabi::int32;
using plugabi::uint32;
using plugabi::int64;
using plugabi::char8;
using plugabi::char16;
using plugabi::TBool;
using plugabi::tresult;
using plugabi::FIDString;
using plugabi::TUID;
using plugabi::String128;
using plugabi::kNoInterface;
using plugabi::kResultOk;
using plugabi::kResultTrue;
using plugabi::kResultFalse;
using plugabi::kInvalidArgument;
using plugabi::kNotImplemented;
using plugabi::kInternalError;
using plugabi::kNotInitialized;
using plugabi::kOutOfMemory;
using plugabi::FUID;
using plugabi::FUnknown;
using plugabi::IPluginBase;
using plugabi::PFactoryInfo;
using plugabi::PClassInfo;
using plugabi::PClassInfo2;
using plugabi::IPluginFactory;
using plugabi::IPluginFactory2;
using plugabi::GetFactoryProc;
using plugabi::ModuleEntryProc;
using plugabi::ModuleExitProc;
using plugabi::kFUnknownIID;
using plugabi::kIPluginBaseIID;
using plugabi::kIPluginFactoryIID;
using plugabi::kIPluginFactory2IID;

using ParamID = uint32;
using ParamValue = double;
using UnitID = int32;
using ProgramListID = int32;
using MediaType = int32;
using BusDirection = int32;
using IoMode = int32;

// Only declared, because these types appear solely as pointer or reference parameters; each method
// keeps its slot without their layouts.
class IBStream;
class IComponentHandler;
class IPlugView;
struct BusInfo;
struct RoutingInfo;
struct ProgramListInfo;

// Declaration order is the vtable order after IPluginBase's slots. Inserting, removing or
// reordering a method sends every later call to a different plug-in function.
class IComponent : public IPluginBase {
public:
  virtual tresult getControllerClassId(TUID classId) = 0;
  virtual tresult setIoMode(IoMode mode) = 0;
  virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
  virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  virtual tresult setActive(TBool state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
};

struct ParameterInfo {
  // Single-bit values combined in flags; an automatable bypass parameter carries 1 | 65536 =
  // 65537, so flags must be masked, not compared for equality.
  enum ParameterFlags : int32 {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
  };
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

class IEditController : public IPluginBase {
public:
  virtual tresult setComponentState(IBStream* state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
  virtual int32 getParameterCount() = 0;
  virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  // A String128 parameter decays to a pointer to the caller's 128-unit buffer, which the plug-in
  // fills.
  virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                        String128 string) = 0;
  virtual tresult getParamValueByString(ParamID id, char16* string,
                                        ParamValue& valueNormalized) = 0;
  virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue getParamNormalized(ParamID id) = 0;
  virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* createView(FIDString name) = 0;
};

// Sentinels compared with UnitInfo's parentUnitId and programListId when there is no parent or
// program list.
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

struct UnitInfo {
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

// Derives from FUnknown, not IPluginBase, so its first method sits directly after FUnknown's
// slots.
class IUnitInfo : public FUnknown {
public:
  virtual int32 getUnitCount() = 0;
  virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
  virtual int32 getProgramListCount() = 0;
  virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
  virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
  virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex,
                                 FIDString attributeId, String128 attributeValue) = 0;
  virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
  virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                      String128 name) = 0;
  virtual UnitID getSelectedUnit() = 0;
  virtual tresult selectUnit(UnitID unitId) = 0;
  virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                               UnitID& unitId) = 0;
  virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};

// Interface identifiers.
inline constexpr FUID kIComponentIID = FUID::Make(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
// Each IID must match the plug-in's value bit for bit, or queryInterface fails and the interface
// looks absent.
inline constexpr FUID kIEditControllerIID =
    FUID::Make(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
inline constexpr FUID kIUnitInfoIID = FUID::Make(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

// Class category of audio processors.
inline constexpr const char* kVstAudioEffectClass = "Audio Module Class";

// With 256-byte strings the fields fall at id 0, titles 4 to 771, stepCount 772,
// defaultNormalizedValue 776 (already 8-aligned, so no padding), unitId 784 and flags 788, for 792
// in total; a layout change then breaks the build.
static_assert(sizeof(ParameterInfo) == 792, "ParameterInfo must keep its published layout");
// 4 + 4 + 256 + 4 = 268, which also pins String128 at 256 bytes.
static_assert(sizeof(UnitInfo) == 268, "UnitInfo must keep its published layout");

}  // namespace vstapi::vst3
