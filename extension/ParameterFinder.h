#pragma once
// Turns a parameter identifier from the keyboard into a host value and its
// display name: a device path walk below a channel (or over the host's device
// list), and where the host keeps a channel's volume, pan, quick controls, EQ
// and name. Stateless; every missing device or argument leaves records empty.

#include "extension/host/Host.h"

#include <string>
#include <string_view>
#include <vector>

namespace zeno::ext {

struct ParamSearchInfo {
    cantor::int32 tag = 0;
    cantor::HostRef<cantor::IValue> value;
    std::u16string name;
};
using ParamSearchList = std::vector<ParamSearchInfo>;

namespace ParameterFinder {

// Track search types (getTrackParameters).
enum TrackSearch : cantor::int32 {
    kVolume = 0,
    kPan = 1,
    kPanX2 = 2,
    kStereoPanType = 3,
    kQuickControlFirst = 4,  // QuickControl1 … QuickControl8: 4…11
    kQDestinationFirst = 12, // QDestination1 … QDestination8: 12…19
    kName = 20,
    kEqFirst = 4119, // band%d:on, :type, :gain, :freq, :q, four bands each
    kEqLast = 4138,
};

inline constexpr const char* kPathInstrument = "Slot\\%BLANK%";
inline constexpr const char* kPathSlot = "Slot";
inline constexpr const char* kPathQuickControls = "Quick Controls";
inline constexpr const char* kPathEQ = "EQ";
inline constexpr const char* kPathInstrumentParameters = "Slot\\%BLANK%\\0";
inline constexpr const char* kPathRackInstruments = "VST Mixer\\VST Instruments";
inline constexpr const char* kChannelEQName = "Channel EQ";

void setupParamSearchInfo(int count, const cantor::int32* tags, ParamSearchList& list);

// One step of a path walk: the first segment ("%BLANK%" = the empty
// identifier) and what remains after it. False for an empty segment.
bool getDeviceClassNameFromPath(std::string_view path, std::string& segment, std::string_view& rest);
// The sub-devices of `device` (or the host's top-level devices when null)
// whose identifier equals `segment`, in order.
void getSubDevicesFromPath(cantor::IHostClasses* host, cantor::IDevice* device, const std::string& segment,
                           std::vector<cantor::IDevice*>& out);
// Every device matching the whole path (borrowed).
void getDeviceObjects(cantor::IHostClasses* host, cantor::IDevice* device, std::string_view path,
                      std::vector<cantor::IDevice*>& out);
// The one matching device; null for none and for more than one.
cantor::IDevice* getDeviceObject(cantor::IHostClasses* host, cantor::IDevice* device, std::string_view path);

bool getTrackParameters(cantor::IDevice* channel, ParamSearchList& list);
// Counted reference (or null); the name when asked.
cantor::HostRef<cantor::IValue> getTrackParameter(cantor::IDevice* channel, cantor::int32 type,
                                                  std::u16string* name = nullptr);

bool getParameters(cantor::IDevice* device, ParamSearchList& list);
cantor::HostRef<cantor::IValue> getParameter(cantor::IDevice* device, cantor::int32 tag,
                                             std::u16string* name = nullptr);
bool getVSTiParameters(cantor::IDevice* channel, ParamSearchList& list);
cantor::HostRef<cantor::IValue> getVSTiParameter(cantor::IDevice* channel, cantor::int32 tag,
                                                 std::u16string* name = nullptr);

// The device's display name for a value tag (empty when it gives none).
std::u16string valueDisplayName(cantor::IDevice* device, cantor::int32 tag);

} // namespace ParameterFinder
} // namespace zeno::ext
