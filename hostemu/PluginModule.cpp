/*
 * Loads a plug-in shared library with dlopen, resolves its three entry symbols, calls the entry
 * with the library handle, takes the class factory and records the vendor and each class it
 * reports. load first unloads any earlier module. Each failure goes through fail, which stores the
 * error kind, the reason for the user and a log line, then closes the library and forgets the exit
 * routine. unload undoes a successful load in order: it releases the factory, calls the exit
 * routine, then calls dlclose, so the library is still mapped while it cleans up.
 */
#include "hostemu/PluginModule.h"

#include <dlfcn.h>

#include <cstring>

namespace hostemu {

namespace {

// A fixed-size text field of a factory record, which need not be terminated.
std::string field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// The 16 id bytes become hex in four groups of four bytes, each group eight digits, with a space
// between groups.
std::string cidText(const plugabi::FUID& id) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i && i % 4 == 0) out += ' ';
    out += digits[id.bytes[i] >> 4];
    out += digits[id.bytes[i] & 0xF];
  }
  return out;
}

}  // namespace

bool PluginModule::fail(Error error, const std::string& why, std::string& reason) {
  m_error = error;
  reason = why;
  m_log.add("module failed " + why);
  // The handle is cleared after dlclose, so a later unload returns at once and never closes the
  // library twice or calls the exit routine.
  if (m_handle) dlclose(m_handle);
  m_handle = nullptr;
  m_exit = nullptr;
  return false;
}

PLUGABI_FOREIGN_CALLS bool PluginModule::load(const std::string& path, std::string& reason) {
  unload();
  m_error = Error::None;
  m_path = path;
  m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) {
    const char* why = dlerror();
    return fail(Error::NotLoadable, "cannot load the extension \"" + path + "\": " + (why ? why : "unknown reason"),
                reason);
  }
  auto entry = reinterpret_cast<plugabi::ModuleEntryProc>(dlsym(m_handle, plugabi::kModuleEntryName));
  auto exit = reinterpret_cast<plugabi::ModuleExitProc>(dlsym(m_handle, plugabi::kModuleExitName));
  auto getFactory = reinterpret_cast<plugabi::GetFactoryProc>(dlsym(m_handle, plugabi::kGetFactoryName));
  if (!entry || !exit || !getFactory) {
    std::string missing;
    // Only the absent symbols are listed, comma-separated, in the order entry, exit, factory.
    for (auto [ok, name] : {std::pair{entry != nullptr, plugabi::kModuleEntryName},
                            std::pair{exit != nullptr, plugabi::kModuleExitName},
                            std::pair{getFactory != nullptr, plugabi::kGetFactoryName}})
      if (!ok) missing += std::string(missing.empty() ? "" : ", ") + name;
    return fail(Error::MissingEntryPoint, "the extension \"" + path + "\" lacks " + missing, reason);
  }
  m_log.add("module loaded " + path);
  // m_exit is stored only after the entry succeeds, so a failed entry never has its exit routine
  // called.
  if (!entry(m_handle)) return fail(Error::EntryFailed, "the extension's ModuleEntry failed", reason);
  m_log.add("module entry");
  m_exit = exit;
  m_factory = getFactory();
  if (!m_factory) {
    // The entry succeeded, so the exit routine runs here before fail closes the library and clears
    // m_exit.
    m_exit();
    return fail(Error::NoFactory, "the extension has no class factory", reason);
  }
  plugabi::PFactoryInfo info{};
  if (m_factory->getFactoryInfo(&info) == plugabi::kResultOk)
    m_vendor = field(info.vendor, sizeof info.vendor);

  // The extended factory interface is optional; without it every class keeps an empty version.
  void* second = nullptr;
  plugabi::IPluginFactory2* factory2 = nullptr;
  if (m_factory->queryInterface(plugabi::IPluginFactory2::iid.data(), &second) == plugabi::kResultOk)
    factory2 = static_cast<plugabi::IPluginFactory2*>(second);
  const int count = m_factory->countClasses();
  for (int i = 0; i < count; ++i) {
    plugabi::PClassInfo basic{};
    // A class whose information cannot be read is skipped, so positions in m_classes need not
    // match factory indices.
    if (m_factory->getClassInfo(i, &basic) != plugabi::kResultOk) continue;
    ModuleClass c;
    c.cid = plugabi::FUID::From(basic.cid);
    c.cardinality = basic.cardinality;
    c.category = field(basic.category, sizeof basic.category);
    c.name = field(basic.name, sizeof basic.name);
    plugabi::PClassInfo2 extended{};
    if (factory2 && factory2->getClassInfo2(i, &extended) == plugabi::kResultOk)
      c.version = field(extended.version, sizeof extended.version);
    m_log.add("module class " + std::to_string(i) + " \"" + c.category + "\" \"" + c.name + "\" " +
              cidText(c.cid) + " cardinality " + std::to_string(c.cardinality));
    m_classes.push_back(c);
  }
  // The interface obtained through queryInterface is released once the classes are read; m_factory
  // keeps its own reference until unload.
  if (factory2) factory2->release();
  return true;
}

PLUGABI_FOREIGN_CALLS void PluginModule::unload() {
  // A null handle means nothing is loaded, or fail has already closed the library, so there is
  // nothing to undo.
  if (!m_handle) return;
  if (m_factory) m_factory->release();
  m_factory = nullptr;
  m_classes.clear();
  if (m_exit) {
    const bool ok = m_exit();
    m_log.add(ok ? "module exit" : "module exit failed");
  }
  m_exit = nullptr;
  dlclose(m_handle);
  m_handle = nullptr;
  m_log.add("module unloaded");
}

// Linear search by FUID comparison; the pointer it returns points into m_classes and stops being
// valid when the module unloads or loads again.
const ModuleClass* PluginModule::findClass(const void* cid) const {
  for (const auto& c : m_classes)
    if (c.cid.Equals(cid)) return &c;
  return nullptr;
}

}  // namespace hostemu
