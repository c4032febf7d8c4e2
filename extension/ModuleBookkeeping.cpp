/*
 * Keeps, under one mutex, the number of module entries, the handles that came with them, and the
 * module file's path as the dynamic loader reports it. enter and exit are meant to pair up. The
 * last exit forgets everything, so a later enter starts again as the first.
 */
#include "extension/ModuleBookkeeping.h"

#include <dlfcn.h>

namespace zeno::ext {

void ModuleBookkeeping::enter(void* handle, const void* addressInModule)
{
    if (handle == nullptr)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_count;
    m_retained.push_back(handle);
    // Only the first handle after a reset sets the module handle and path; later entries only add
    // to the list.
    if (m_moduleHandle == nullptr) {
        m_moduleHandle = handle;
        m_path = pathOf(addressInModule);
    }
}

void ModuleBookkeeping::exit()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_count == 0)
        return;
    if (--m_count == 0) {
        m_retained.clear();
        m_moduleHandle = nullptr;
        m_path.clear();
    }
}

int ModuleBookkeeping::count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_count;
}

void* ModuleBookkeeping::moduleHandle() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_moduleHandle;
}

std::string ModuleBookkeeping::modulePath() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_path;
}

std::size_t ModuleBookkeeping::retainedCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_retained.size();
}

std::string ModuleBookkeeping::pathOf(const void* address)
{
    Dl_info info{};
    // dladdr returns 0 when the address lies in no loaded object; that case, a null address and a
    // missing file name all give an empty path.
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string path(info.dli_fname);
    // A path of 2048 bytes or more is cut to 2047 bytes.
    if (path.size() >= kPathCapacity)
        path.resize(kPathCapacity - 1);
    return path;
}

ModuleBookkeeping& moduleBookkeeping()
{
    static ModuleBookkeeping instance;
    return instance;
}

bool InitModule()
{
    return true;
}

bool DeinitModule()
{
    return true;
}

} // namespace zeno::ext
