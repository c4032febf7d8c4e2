/*
 * Loads a plug-in's shared library and keeps its factory. The constructor turns a file or bundle
 * directory into a library path, runs ModuleEntry if the library exports it, then asks
 * GetPluginFactory. The destructor undoes these steps in reverse order.
 */
#include "vif/VstModule.h"

#include "shared/filesearch/FileSearch.h"
#include "vif/PluginLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>

using namespace vstapi::vst3;

std::string VstModule::LibraryPathOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  if (!S_ISDIR(info.st_mode)) return path;
  std::string dir = path;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string name;
  if (!CFileSearch::SplitPath(&dir, nullptr, &name, nullptr, false) || name.empty()) return {};
  struct utsname machine {};
  if (::uname(&machine) != 0) return {};
  // A bundle such as /p/Synth.vst3 on an x86_64 machine resolves to
  // /p/Synth.vst3/Contents/x86_64-linux/<name>.so, where name is what SplitPath returned.
  return dir + "/Contents/" + machine.machine + "-linux/" + name + ".so";
}

VSTAPI_FOREIGN_CALLS VstModule::VstModule(const char* path) {
  if (path == nullptr || *path == '\0') return;
  const std::string library = LibraryPathOf(path);
  if (library.empty()) return;
  void* handle = vif::OpenPluginLibrary(library.c_str());
  if (handle == nullptr) return;

  if (auto entry = reinterpret_cast<ModuleEntryProc>(::dlsym(handle, "ModuleEntry"))) {
    if (!entry(handle)) {
      ::dlclose(handle);
      return;
    }
  }
  // Stored only after ModuleEntry succeeded or was absent, so the destructor never calls
  // ModuleExit for a refused entry.
  m_library = handle;
  if (auto getFactory = reinterpret_cast<GetFactoryProc>(::dlsym(handle, "GetPluginFactory")))
    m_factory = getFactory();
}

VSTAPI_FOREIGN_CALLS VstModule::~VstModule() {
  if (m_factory != nullptr) m_factory->release();
  m_factory = nullptr;
  if (m_library == nullptr) return;
  if (auto exitProc = reinterpret_cast<ModuleExitProc>(::dlsym(m_library, "ModuleExit"))) exitProc();
  ::dlclose(m_library);
}
