// The module's entry points, the only symbols it exports.

#include "extension/ModuleBookkeeping.h"
#include "extension/PluginFactory.h"

// Gives C linkage and default visibility, so each entry point keeps an unmangled name even when
// other symbols are hidden.
#define ZENO_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

ZENO_MODULE_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
    // The entry point's own address lets dladdr find this module's file.
    zeno::ext::moduleBookkeeping().enter(sharedLibraryHandle, reinterpret_cast<const void*>(&ModuleEntry));
    return zeno::ext::InitModule();
}

ZENO_MODULE_EXPORT bool ModuleExit()
{
    if (!zeno::ext::DeinitModule())
        return false;
    zeno::ext::moduleBookkeeping().exit();
    return true;
}

ZENO_MODULE_EXPORT plugabi::IPluginFactory* GetPluginFactory()
{
    return zeno::ext::GetZenoPluginFactory();
}
