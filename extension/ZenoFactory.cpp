/*
 * Creates the module's plugin factory on first request and, while gPluginFactory is set, returns
 * that same object with an extra reference. The class records are built once into function-local
 * statics from the constants of the class-ID header, and the three classes are registered with
 * their creation functions before the factory is published. A mutex surrounds both the check and
 * the creation, so two concurrent first calls cannot both build a factory.
 */
#include "extension/PluginFactory.h"
#include "extension/ZenoClassIDs.h"
#include "extension/Zeno_Detect.h"
#include "extension/Zeno_HWRemote.h"
#include "extension/Zeno_Nexa.h"

#include <cstring>
#include <mutex>

namespace zeno::ext {

namespace {

// Copies at most N - 1 characters and always writes the terminator, so longer text is cut rather
// than overflowing the field.
template <std::size_t N>
void copyText(char (&to)[N], const char* text)
{
    std::strncpy(to, text, N - 1);
    to[N - 1] = 0;
}

plugabi::PFactoryInfo factoryInfo()
{
    // Value-initialised, so every field not set below is zero.
    plugabi::PFactoryInfo info{};
    copyText(info.vendor, kFactoryVendor);
    info.flags = kFactoryFlags;
    return info;
}

plugabi::PClassInfo2 nexaInfo()
{
    plugabi::PClassInfo2 info{};
    std::memcpy(info.cid, kZenoNexaClassID.bytes, sizeof info.cid);
    info.cardinality = 1;
    copyText(info.category, kNexaCategory);
    copyText(info.name, kNexaName);
    info.classFlags = 0;
    copyText(info.version, kNexaVersion);
    return info;
}

plugabi::PClassInfo basicInfo(const plugabi::FUID& cid, plugabi::int32 cardinality, const char* category,
                              const char* name)
{
    plugabi::PClassInfo info{};
    std::memcpy(info.cid, cid.bytes, sizeof info.cid);
    info.cardinality = cardinality;
    copyText(info.category, category);
    copyText(info.name, name);
    return info;
}

std::mutex gFactoryLock;

} // namespace

plugabi::IPluginFactory* GetZenoPluginFactory()
{
    std::lock_guard<std::mutex> guard(gFactoryLock);
    // The existing factory's count is raised before it is handed out again.
    if (CPluginFactory* existing = gPluginFactory.load()) {
        existing->addRef();
        return existing;
    }
    // These records are initialised once, on the first creation, and stay alive for the life of
    // the module.
    static const plugabi::PFactoryInfo info = factoryInfo();
    static const plugabi::PClassInfo2 nexa = nexaInfo();
    static const plugabi::PClassInfo remote =
        basicInfo(kZenoHWRemoteClassID, plugabi::kManyInstances, kRemoteCategory, kRemoteName);
    // Cardinality 1 and an empty name for the detection class.
    static const plugabi::PClassInfo detect = basicInfo(kZenoDetectClassID, 1, kDetectCategory, "");

    auto* factory = new CPluginFactory(info);
    factory->registerClass(nexa, &Zeno_Nexa::newInstance);
    factory->registerClass(remote, &Zeno_HWRemote::createInstance);
    factory->registerClass(detect, &Zeno_Detect::createInstance);
    // Published while the lock is still held, so the next caller takes the early return.
    gPluginFactory = factory;
    return factory;
}

} // namespace zeno::ext
