#pragma once

// A plug-in module loaded as the host loads it: dlopen, ModuleEntry with the
// library handle, GetPluginFactory, the factory's classes; at the end the
// factory released, ModuleExit and dlclose.

#include "hostemu/HostLog.h"

#include "shared/plugabi/PluginBase.h"

#include <string>
#include <vector>

namespace hostemu {

struct ModuleClass {
  plugabi::FUID cid{};
  int cardinality = 0;
  std::string category;
  std::string name;
  std::string version;  // from the extended information, when given
};

class PluginModule {
public:
  enum class Error { None, NotLoadable, MissingEntryPoint, EntryFailed, NoFactory };

  explicit PluginModule(HostLog& log) : m_log(log) {}
  ~PluginModule() { unload(); }
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  // False with a reason for the user.
  bool load(const std::string& path, std::string& reason);
  Error error() const { return m_error; }
  void unload();

  bool loaded() const { return m_factory != nullptr; }
  plugabi::IPluginFactory* factory() const { return m_factory; }
  const std::vector<ModuleClass>& classes() const { return m_classes; }
  const ModuleClass* findClass(const void* cid) const;
  const std::string& path() const { return m_path; }
  std::string vendor() const { return m_vendor; }

private:
  bool fail(Error error, const std::string& why, std::string& reason);
  HostLog& m_log;
  void* m_handle = nullptr;
  plugabi::ModuleExitProc m_exit = nullptr;
  plugabi::IPluginFactory* m_factory = nullptr;
  std::vector<ModuleClass> m_classes;
  std::string m_path;
  std::string m_vendor;
  Error m_error = Error::None;
};

}  // namespace hostemu
