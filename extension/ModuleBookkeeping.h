#pragma once
// What the module entry points remember about the loaded module: the handles
// the host entered it with, how often, and where the module file lies.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace zeno::ext {

class ModuleBookkeeping {
public:
    static constexpr std::size_t kPathCapacity = 2048;

    // A non-null handle is counted and remembered; the first one also becomes
    // the module handle, and the module's path is taken from `addressInModule`.
    void enter(void* handle, const void* addressInModule);
    // One exit: when the count reaches 0 every remembered handle is forgotten.
    // An exit without a matching entry changes nothing (the count never wraps).
    void exit();

    int count() const;
    void* moduleHandle() const;
    std::string modulePath() const;
    std::size_t retainedCount() const;

    // The path of the file that holds `address` (at most kPathCapacity - 1
    // bytes), or empty when the loader does not know it.
    static std::string pathOf(const void* address);

private:
    mutable std::mutex m_lock;
    int m_count = 0;
    void* m_moduleHandle = nullptr;
    std::string m_path;
    std::vector<void*> m_retained;
};

ModuleBookkeeping& moduleBookkeeping();

// The module's own hooks; nothing to set up or tear down beyond the globals.
bool InitModule();
bool DeinitModule();

} // namespace zeno::ext
