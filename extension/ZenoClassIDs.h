/*
 * Constants the factory publishes for this module: a fixed 16-byte class ID for each of its three
 * classes, the vendor text and factory flags, and the category, name and version texts copied into
 * the class records.
 */
#pragma once
// The module's three classes as the host knows them.

#include "shared/plugabi/PluginBase.h"

namespace zeno::ext {

inline constexpr plugabi::FUID kZenoNexaClassID =
    plugabi::FUID::Make(0x8FE9EE8D, 0xE7BE4ED3, 0xA4E6C8BE, 0x5F3023CB);
inline constexpr plugabi::FUID kZenoHWRemoteClassID =
    plugabi::FUID::Make(0x495B80C3, 0xFC0249F2, 0x8A572852, 0xCB2C2BC1);
inline constexpr plugabi::FUID kZenoDetectClassID =
    plugabi::FUID::Make(0xA7E819D9, 0x098247EF, 0x829E0152, 0x79105ABF);

inline constexpr const char* kFactoryVendor = "Velmor";
// The factory declares its strings as Unicode-capable.
inline constexpr plugabi::int32 kFactoryFlags = plugabi::PFactoryInfo::kUnicode;

inline constexpr const char* kNexaCategory = "Service";
inline constexpr const char* kNexaName = "Velmor ZenoA/ZenoB Extension";
inline constexpr const char* kNexaVersion = "1.0.3";
inline constexpr const char* kRemoteCategory = "Remote Devices";
inline constexpr const char* kRemoteName = "Velmor ZenoA/ZenoB";
// The detection class is given a category only; the factory registers it with an empty name.
inline constexpr const char* kDetectCategory = "Device Detection";

} // namespace zeno::ext
