#pragma once

// The plug-in base and class factory binary interface, shared by everything
// that loads or publishes plug-in modules: the info finder (which loads other
// makers' plug-ins), the host extension module and the emulated host.
// Written from the published values. The interfaces are plain abstract
// classes without destructors and data members, so that their virtual tables
// match the other side's slot for slot.
//
// Counting convention: an object starts with one reference, addRef/release
// answer the new count, and queryInterface adds a reference on success.

#include <cstdint>
#include <cstring>

// Objects on the other side of a module boundary may not be objects of our
// classes (some are plain C structures with a table of functions), so the
// sanitizer's dynamic-type check does not apply to calls into them.
#if defined(__clang__) || defined(__GNUC__)
#define PLUGABI_FOREIGN_CALLS __attribute__((no_sanitize("vptr")))
#else
#define PLUGABI_FOREIGN_CALLS
#endif

namespace plugabi {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using char8 = char;
using char16 = char16_t;
using TBool = std::uint8_t;
using tresult = int32;
using FIDString = const char8*;
using TUID = char[16];
using String128 = char16[128];

// Result codes of the non-Windows platforms.
enum : tresult {
  kNoInterface = -1,
  kResultOk = 0,
  kResultTrue = kResultOk,
  kResultFalse = 1,
  kInvalidArgument = 2,
  kNotImplemented = 3,
  kInternalError = 4,
  kNotInitialized = 5,
  kOutOfMemory = 6,
};

// A 16-byte identifier. Outside Windows each of the four 32-bit parts is
// stored most significant byte first, so the stored order equals the
// four words written one after the other.
struct FUID {
  std::uint8_t bytes[16];

  static constexpr FUID Make(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    FUID id{};
    const uint32 parts[4] = {l1, l2, l3, l4};
    for (int p = 0; p < 4; ++p)
      for (int b = 0; b < 4; ++b)
        id.bytes[p * 4 + b] = static_cast<std::uint8_t>((parts[p] >> (24 - 8 * b)) & 0xFF);
    return id;
  }
  const char* data() const { return reinterpret_cast<const char*>(bytes); }
  bool Equals(const void* tuid) const {
    return tuid != nullptr && std::memcmp(bytes, tuid, sizeof bytes) == 0;
  }
  bool IsValid() const {
    for (auto b : bytes)
      if (b != 0) return true;
    return false;
  }
  static FUID From(const void* tuid) {
    FUID id{};
    if (tuid != nullptr) std::memcpy(id.bytes, tuid, sizeof id.bytes);
    return id;
  }
  friend bool operator==(const FUID& a, const FUID& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
  }
};

inline constexpr FUID kFUnknownIID = FUID::Make(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
inline constexpr FUID kIPluginBaseIID = FUID::Make(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
inline constexpr FUID kIPluginFactoryIID =
    FUID::Make(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
inline constexpr FUID kIPluginFactory2IID =
    FUID::Make(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

class FUnknown {
public:
  static constexpr const FUID& iid = kFUnknownIID;
  virtual tresult queryInterface(const TUID iid, void** obj) = 0;
  virtual uint32 addRef() = 0;
  virtual uint32 release() = 0;
};

class IPluginBase : public FUnknown {
public:
  static constexpr const FUID& iid = kIPluginBaseIID;
  virtual tresult initialize(FUnknown* context) = 0;
  virtual tresult terminate() = 0;
};

struct PFactoryInfo {
  enum FactoryFlags : int32 {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4,
  };
  char8 vendor[64];
  char8 url[256];
  char8 email[128];
  int32 flags;
};

// Cardinality of a class that may have any number of instances.
inline constexpr int32 kManyInstances = 0x7FFFFFFF;

struct PClassInfo {
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char8 name[64];
};

struct PClassInfo2 {
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char8 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char8 vendor[64];
  char8 version[64];
  char8 sdkVersion[64];
};

class IPluginFactory : public FUnknown {
public:
  static constexpr const FUID& iid = kIPluginFactoryIID;
  virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 countClasses() = 0;
  virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
  virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

class IPluginFactory2 : public IPluginFactory {
public:
  static constexpr const FUID& iid = kIPluginFactory2IID;
  virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;
};

// Exported functions of a module (the entry names of this platform are
// "ModuleEntry", "ModuleExit" and "GetPluginFactory").
using GetFactoryProc = IPluginFactory* (*)();
using ModuleEntryProc = bool (*)(void* sharedLibraryHandle);
using ModuleExitProc = bool (*)();

inline constexpr const char* kModuleEntryName = "ModuleEntry";
inline constexpr const char* kModuleExitName = "ModuleExit";
inline constexpr const char* kGetFactoryName = "GetPluginFactory";

static_assert(sizeof(PFactoryInfo) == 452, "PFactoryInfo must keep its published layout");
static_assert(sizeof(PClassInfo) == 116, "PClassInfo must keep its published layout");
static_assert(sizeof(PClassInfo2) == 440, "PClassInfo2 must keep its published layout");

}  // namespace plugabi
