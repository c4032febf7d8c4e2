// A small extension module for the emulated host's tests: one service, one
// remote device, one detector, written against the host's interfaces only.
// Every call it receives is appended to the file named by the environment
// variable ZENO_TEST_MODULE_TRACE, so a test can read the order of calls
// even after the module is gone.

#include "extension/host/Host.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace cantor;

namespace {

// Held for the whole open, print and close, so lines traced from different threads stay whole and
// never interleave in the file.
std::mutex g_traceLock;
// Taken over from the context in Service::initialize and released in Service::terminate.
// Remote::init and Detector::initialize refuse to work while it is null, so the service must be
// initialized before either of them.
IHostClasses* g_host = nullptr;
class Factory;
// The one live factory; Factory::release clears it on the last release, so the next
// GetPluginFactory call builds a new one instead of reusing a deleted object.
Factory* g_factory = nullptr;

// Opens, appends and closes on every call, so each line reaches the file at once and can still be
// read after the library is unloaded. Does nothing when the variable is unset or empty.
void trace(const std::string& line) {
  const char* path = std::getenv("ZENO_TEST_MODULE_TRACE");
  if (!path || !*path) return;
  std::lock_guard guard(g_traceLock);
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string utf8(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out += *text < 0x80 ? char(*text) : '?';
  return out;
}

// Upper-case two-digit hex with single spaces between bytes, so {0xF0, 0x7D} gives "F0 7D". The
// 4-byte buffer holds a space, two digits and the terminator.
std::string hex(const uint8* bytes, int32 length) {
  std::string out;
  char b[4];
  for (int32 i = 0; i < length; ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
    out += b;
  }
  return out;
}

// Class ids matched in createInstance and reported by getClassInfo; the detector also passes
// kRemoteCid to createDevice.
constexpr FUID kServiceCid = FUID::Make(0x11111111, 0x22222222, 0x33333333, 0x44444444);
constexpr FUID kRemoteCid = FUID::Make(0x55555555, 0x66666666, 0x77777777, 0x88888888);
constexpr FUID kDetectorCid = FUID::Make(0x99999999, 0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC);
// Used both as the registered class name and as the name detect looks up to avoid creating a
// second device.
constexpr const char* kRemoteName = "Test Remote";

// The count starts at 1, which is the creator's reference. down deletes the owner when it reaches
// zero and returns what is left, so a caller must not touch the object after a 0.
template <class Self>
struct Counted {
  std::atomic<uint32> count{1};
  uint32 up() { return ++count; }
  uint32 down(Self* self) {
    const uint32 left = --count;
    if (left == 0) delete self;
    return left;
  }
};

bool is(const TUID iid, const FUID& id) { return id.Equals(iid); }

// ---- service ------------------------------------------------------------

class Service final : public IPluginBase, public IIdleHandler {
public:
  // FUnknown and IPluginBase both resolve through the IPluginBase base, so every query for
  // identity returns the same pointer. Each success adds a reference the caller must release, and
  // a failure stores null.
  tresult queryInterface(const TUID iid, void** obj) override {
    if (is(iid, FUnknown::iid) || is(iid, IPluginBase::iid)) *obj = static_cast<IPluginBase*>(this);
    else if (is(iid, IIdleHandler::iid)) *obj = static_cast<IIdleHandler*>(this);
    else return *obj = nullptr, kNoInterface;
    addRef();
    return kResultOk;
  }
  uint32 addRef() override { return m_ref.up(); }
  uint32 release() override { return m_ref.down(this); }

  // Needs both interfaces from the context, or it returns kResultFalse and keeps nothing. The host
  // reference is detached into g_host so it outlives this HostRef. The idle handler is registered
  // only when the platform service exists.
  tresult initialize(FUnknown* context) override {
    auto host = HostRef<IHostClasses>::query(context);
    auto app = HostRef<IHostApplicationW>::query(context);
    if (!host || !app) return kResultFalse;
    // Both buffers are passed with their size of 64 code units.
    char16_t name[64], version[64];
    app->getName(name, 64);
    app->getVersion(version, 64);
    trace("service initialize " + utf8(name) + " " + utf8(version));
    g_host = host.detach();
    m_platform = HostRef<IPlatform>::service(g_host);
    if (m_platform) m_platform->registerIdleHandler(this);
    return kResultOk;
  }
  // Reverses initialize: unregisters the idle handler before dropping the platform, then releases
  // and clears g_host, so later Remote::init and Detector::initialize calls fail.
  tresult terminate() override {
    trace("service terminate");
    if (m_platform) m_platform->unregisterIdleHandler(this);
    m_platform.reset();
    if (g_host) g_host->release();
    g_host = nullptr;
    return kResultOk;
  }
  void onIdle() override {
    // Stays -1 when there is no platform or the call leaves it unchanged.
    int64 now = -1;
    if (m_platform) m_platform->getCurrentTime(&now);
    trace("service idle " + std::to_string(now));
  }

private:
  Counted<Service> m_ref;
  HostRef<IPlatform> m_platform;
};

// ---- remote device ------------------------------------------------------

class Remote final : public IHWRemote {
public:
  tresult queryInterface(const TUID iid, void** obj) override {
    if (is(iid, FUnknown::iid) || is(iid, IPluginBase::iid) || is(iid, IHWRemote::iid))
      *obj = static_cast<IHWRemote*>(this);
    else return *obj = nullptr, kNoInterface;
    addRef();
    return kResultOk;
  }
  uint32 addRef() override { return m_ref.up(); }
  uint32 release() override { return m_ref.down(this); }
  tresult initialize(FUnknown*) override { return kResultOk; }
  tresult terminate() override {
    trace("remote terminate");
    return kResultOk;
  }

  // Returns false without a host or a standard; otherwise the standard is stored and every later
  // method uses it, so they all rely on init having succeeded. The knobs are added first so they
  // take indexes 0 to 11, which is what changeValue's "control < 12" test depends on.
  TBool init(IHWRemoteStandard* standard) override {
    if (!g_host || !standard) return false;
    m_standard = standard;
    standard->setRemoteProperty(fourCC("midi"), 1);
    for (int k = 0; k < 12; ++k)
      standard->addRemoteControl(("Knob" + std::to_string(k + 1)).c_str(), 0xE0, k, 0, 16368, 35);
    const int32 play = standard->addRemoteControl("Play", 0x90, 0, 94, 127, 35);
    const int32 dial = standard->addRemoteControl("Dial", 0xB0, 0, 60, 127, 5);
    if (IHWRemoteBank* bank = standard->createBank("Mixer")) {
      bank->addLayer("Default");
      bank->addLayer("Jog Mode");
      bank->assignValue("Default", play, "Transport", "start", 0x201);
      // A negative group index means the group was not made, so the assignment is skipped.
      const int32 wheel = bank->createGroup("Wheel", "Jog", 0, -1, 0);
      if (wheel >= 0) bank->assignGroupControl(wheel, "Jog Mode", dial, "wheel");
    }
    trace("remote init");
    return true;
  }
  TBool term() override {
    trace("remote term");
    return true;
  }
  // m_open is set before forwarding, so the next onIdle already uses the open slot.
  tresult open() override {
    trace("remote open");
    m_open = true;
    return m_standard->open();
  }
  tresult close() override {
    trace("remote close");
    m_open = false;
    return m_standard->close();
  }
  tresult resetAll() override { return kResultOk; }
  // Traced before the split, so calls handled on either side show up in the trace.
  tresult changeValue(int32 control, int32 value) override {
    trace("remote changeValue " + std::to_string(control) + " " + std::to_string(value));
    // The knobs are the device's own; the rest is the host's to handle.
    return control < 12 ? kResultOk : m_standard->changeValue(control, value);
  }
  // Anything the standard does not report as sysex data, whether the call fails or returns no
  // bytes, goes back to the standard's own handling.
  tresult doMidiEvent(const RemoteMidiEvent* event) override {
    const uint8* data = nullptr;
    int32 length = 0;
    if (m_standard->getMIDISysexData(event, &data, &length) != kResultOk || !data)
      return m_standard->doMidiEvent(event);
    trace("remote sysex " + hex(data, length));
    // Answers every message with the same bytes.
    return m_standard->sendStandard(data, length);
  }
  tresult sendController(void* control, int32 index, int32 value) override {
    trace("remote sendController " + std::to_string(index) + " " + std::to_string(value));
    return m_standard->sendController(control, index, value);
  }
  // These three calls accept everything and do nothing.
  tresult sendText(int32, int32, const char16*) override { return kResultOk; }
  tresult activateBank(FIDString) override { return kResultOk; }
  tresult deactivateBank(FIDString) override { return kResultOk; }
  tresult activateLayer(FIDString layer) override {
    trace(std::string("remote activateLayer ") + (layer ? layer : ""));
    return kResultOk;
  }
  // m_sawIdle is indexed by m_open, so only the first idle in each state is traced. For example,
  // idle, open, idle, close, idle traces "closed" and then "open" once each and sends the message
  // once. The third idle traces nothing because the closed slot is already set.
  void onIdle() override {
    if (m_sawIdle[m_open]) return;
    m_sawIdle[m_open] = true;
    trace(std::string("remote idle ") + (m_open ? "open" : "closed"));
    if (m_open) {
      // sizeof gives the 4 bytes of the array, and the message goes out only on the first idle
      // while open.
      static const uint8 hello[] = {0xF0, 0x7D, 0x01, 0xF7};
      m_standard->sendStandard(hello, sizeof hello);
    }
  }

private:
  Counted<Remote> m_ref;
  IHWRemoteStandard* m_standard = nullptr;
  bool m_open = false;
  bool m_sawIdle[2] = {false, false};
};

// ---- detector -----------------------------------------------------------

class Detector final : public IPluginBase, public IDetector {
public:
  tresult queryInterface(const TUID iid, void** obj) override {
    if (is(iid, FUnknown::iid) || is(iid, IPluginBase::iid)) *obj = static_cast<IPluginBase*>(this);
    else if (is(iid, IDetector::iid)) *obj = static_cast<IDetector*>(this);
    else return *obj = nullptr, kNoInterface;
    addRef();
    return kResultOk;
  }
  uint32 addRef() override { return m_ref.up(); }
  uint32 release() override { return m_ref.down(this); }
  // Fails until the service has set g_host, so the host must initialize the service first.
  tresult initialize(FUnknown*) override { return g_host ? kResultOk : kResultFalse; }
  tresult terminate() override { return kResultOk; }
  tresult getDeviceTypeInfo(DetectorInfo* info) override {
    std::strcpy(info->deviceType, "Remote Devices");
    std::strcpy(info->detectionType, "Plug and Play");
    return kResultOk;
  }
  // Needs both the device list and the port registry. It stops early with kResultOk when a device
  // named kRemoteName already exists, so a repeated detect does not add another. Otherwise it
  // keeps system MIDI ports whose names start with the prefix and contain " Port2", splits them by
  // direction, and pairs them by name.
  tresult detect() override {
    auto list = HostRef<IDeviceList2>::service(g_host);
    auto ports = HostRef<IPortRegistry>::service(g_host);
    if (!list || !ports) return kResultFalse;
    if (list->getDevice(kRemoteName, 0)) return kResultOk;
    std::vector<IPort*> in, out;
    for (int32 i = 0; i < ports->countPorts(); ++i) {
      IPort* p = ports->getPort(i);
      char16_t name[256];
      if (std::strcmp(p->getType(), "midi") || std::strcmp(p->getGroup(), "system") ||
          p->getName(name, 256) != kResultOk || utf8(name).rfind("Velmor", 0) != 0 ||
          utf8(name).find(" Port2") == std::string::npos)
        continue;
      (p->getDirection() ? in : out).push_back(p);
    }
    // The index grows with every device created, even one whose connector query fails, so each
    // pair gets its own index.
    int32 index = 0;
    tresult result = kResultFalse;
    for (IPort* a : in) {
      char16_t an[256], bn[256];
      a->getName(an, 256);
      for (IPort* b : out) {
        b->getName(bn, 256);
        // An input with no output of the same name gets no device. The break after the first match
        // makes at most one device per input.
        if (std::u16string(an) != std::u16string(bn)) continue;
        IDevice* device = list->createDevice(kRemoteCid.data(), index++, IDeviceList2::kPlugAndPlay);
        if (auto connector = HostRef<IConnector>::query(device)) {
          connector->connect(a);
          connector->connect(b);
          // One connected pair is enough for the whole call to report kResultOk.
          result = kResultOk;
        }
        break;
      }
    }
    trace("detector detect " + std::to_string(result));
    return result;
  }

private:
  Counted<Detector> m_ref;
};

// ---- factory ------------------------------------------------------------

struct ClassRow {
  FUID cid;
  int32 cardinality;
  const char* category;
  const char* name;
};
// The row order gives the class indexes 0 to 2. countClasses and getClassInfo hard-code 3, so they
// must change together with this table. Only the remote allows many instances, because detect may
// create several.
const ClassRow kClasses[] = {
    {kServiceCid, 1, "Service", "Test Service"},
    {kRemoteCid, plugabi::kManyInstances, "Remote Devices", kRemoteName},
    {kDetectorCid, 1, "Device Detection", ""},
};

class Factory final : public IPluginFactory2 {
public:
  tresult queryInterface(const TUID iid, void** obj) override {
    if (is(iid, FUnknown::iid) || is(iid, IPluginFactory::iid) || is(iid, IPluginFactory2::iid))
      *obj = static_cast<IPluginFactory2*>(this);
    else return *obj = nullptr, kNoInterface;
    addRef();
    return kResultOk;
  }
  uint32 addRef() override { return m_ref.up(); }
  // Traces the count it is about to drop to, read before down, so a count of 2 traces "factory
  // release 1". On the last release it clears g_factory.
  uint32 release() override {
    trace("factory release " + std::to_string(m_ref.count - 1));
    const uint32 left = m_ref.down(this);
    if (left == 0) g_factory = nullptr;
    return left;
  }
  tresult getFactoryInfo(plugabi::PFactoryInfo* info) override {
    *info = {};
    std::strcpy(info->vendor, "Test Vendor");
    info->flags = plugabi::PFactoryInfo::kUnicode;
    return kResultOk;
  }
  int32 countClasses() override { return 3; }
  // Anything outside 0 to 2 is rejected. Zeroing first leaves unused fields and the string tails
  // zero.
  tresult getClassInfo(int32 index, plugabi::PClassInfo* info) override {
    if (index < 0 || index >= 3) return kInvalidArgument;
    *info = {};
    std::memcpy(info->cid, kClasses[index].cid.bytes, 16);
    info->cardinality = kClasses[index].cardinality;
    std::strcpy(info->category, kClasses[index].category);
    std::strcpy(info->name, kClasses[index].name);
    return kResultOk;
  }
  // Reuses getClassInfo, so the bounds check and the class data live in one place.
  tresult getClassInfo2(int32 index, plugabi::PClassInfo2* info) override {
    plugabi::PClassInfo basic{};
    if (getClassInfo(index, &basic) != kResultOk) return kInvalidArgument;
    *info = {};
    std::memcpy(info->cid, basic.cid, 16);
    info->cardinality = basic.cardinality;
    std::strcpy(info->category, basic.category);
    std::strcpy(info->name, basic.name);
    std::strcpy(info->version, "1.0.0");
    return kResultOk;
  }
  // obj is cleared first, so the caller sees null on any failure. The new object starts at 1, a
  // successful query raises it to 2, and the release drops it back to 1, held by the caller. On an
  // unknown iid the release takes it to 0 and deletes it.
  tresult createInstance(FIDString cid, FIDString iid, void** obj) override {
    *obj = nullptr;
    FUnknown* made = nullptr;
    // Service and Detector each have two FUnknown bases, so the cast picks one; Remote has one
    // base and converts directly.
    if (kServiceCid.Equals(cid)) made = static_cast<IPluginBase*>(new Service);
    else if (kRemoteCid.Equals(cid)) made = new Remote;
    else if (kDetectorCid.Equals(cid)) made = static_cast<IPluginBase*>(new Detector);
    if (!made) return kInvalidArgument;
    const tresult result = made->queryInterface(iid, obj);
    made->release();
    return result;
  }

private:
  Counted<Factory> m_ref;
};

}  // namespace

// C linkage and default visibility keep the symbol names plain and visible, so the host can look
// these functions up by name.
#define TEST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// Only records whether a handle was passed and always reports success.
TEST_MODULE_EXPORT bool ModuleEntry(void* handle) {
  trace(std::string("ModuleEntry ") + (handle ? "handle" : "null"));
  return true;
}

TEST_MODULE_EXPORT bool ModuleExit() {
  trace("ModuleExit");
  return true;
}

// The first call creates the factory with its single reference going to the caller. Later calls
// while it lives add a reference, so each returned pointer must be released once.
TEST_MODULE_EXPORT IPluginFactory* GetPluginFactory() {
  trace("GetPluginFactory");
  if (g_factory) {
    g_factory->addRef();
  } else {
    g_factory = new Factory;
  }
  return g_factory;
}
