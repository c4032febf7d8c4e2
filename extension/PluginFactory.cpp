/*
 * Implements a plug-in factory over a list of registered classes. registerClass appends entries,
 * countClasses and the getClassInfo calls read them by index, and createInstance finds one by
 * class ID and asks the new object for the requested interface. The reference count starts at one,
 * and the object deletes itself when the count reaches zero.
 */
#include "extension/PluginFactory.h"

#include <cstring>

namespace zeno::ext {

std::atomic<CPluginFactory*> gPluginFactory{nullptr};

CPluginFactory::CPluginFactory(const plugabi::PFactoryInfo& info) : m_info(info) {}

CPluginFactory::~CPluginFactory()
{
    CPluginFactory* self = this;
    // Clears gPluginFactory only if it still points at this factory, so a newer factory already
    // stored there is left alone.
    gPluginFactory.compare_exchange_strong(self, nullptr);
}

bool CPluginFactory::registerClass(const plugabi::PClassInfo& info, CreateFunction create)
{
    // Zero-initialised, so the extended fields a PClassInfo lacks stay empty. The basic fields are
    // copied byte for byte.
    plugabi::PClassInfo2 full{};
    std::memcpy(full.cid, info.cid, sizeof full.cid);
    full.cardinality = info.cardinality;
    std::memcpy(full.category, info.category, sizeof full.category);
    std::memcpy(full.name, info.name, sizeof full.name);
    return registerClass(full, create);
}

bool CPluginFactory::registerClass(const plugabi::PClassInfo2& info, CreateFunction create)
{
    if (create == nullptr)
        return false;
    m_classes.push_back({info, create});
    return true;
}

plugabi::tresult CPluginFactory::queryInterface(const plugabi::TUID iid, void** obj)
{
    if (obj == nullptr)
        return plugabi::kInvalidArgument;
    if (plugabi::kFUnknownIID.Equals(iid) || plugabi::kIPluginFactoryIID.Equals(iid) ||
        plugabi::kIPluginFactory2IID.Equals(iid)) {
        // Each of the three interface IDs hands out the same object, with one reference added for
        // the caller.
        addRef();
        *obj = static_cast<plugabi::IPluginFactory2*>(this);
        return plugabi::kResultOk;
    }
    *obj = nullptr;
    return plugabi::kNoInterface;
}

plugabi::uint32 CPluginFactory::addRef()
{
    return ++m_refs;
}

plugabi::uint32 CPluginFactory::release()
{
    const plugabi::uint32 left = --m_refs;
    // The last release deletes the object, so nothing may touch its members afterwards.
    if (left == 0)
        delete this;
    return left;
}

plugabi::tresult CPluginFactory::getFactoryInfo(plugabi::PFactoryInfo* info)
{
    if (info == nullptr)
        return plugabi::kInvalidArgument;
    *info = m_info;
    return plugabi::kResultOk;
}

plugabi::int32 CPluginFactory::countClasses()
{
    return static_cast<plugabi::int32>(m_classes.size());
}

plugabi::tresult CPluginFactory::getClassInfo(plugabi::int32 index, plugabi::PClassInfo* info)
{
    // Valid indices run from 0 to countClasses()-1. Any other index, or a null output, fails.
    if (info == nullptr || index < 0 || index >= countClasses())
        return plugabi::kInvalidArgument;
    const auto& c = m_classes[static_cast<std::size_t>(index)].info;
    std::memcpy(info->cid, c.cid, sizeof info->cid);
    info->cardinality = c.cardinality;
    std::memcpy(info->category, c.category, sizeof info->category);
    std::memcpy(info->name, c.name, sizeof info->name);
    return plugabi::kResultOk;
}

plugabi::tresult CPluginFactory::getClassInfo2(plugabi::int32 index, plugabi::PClassInfo2* info)
{
    if (info == nullptr || index < 0 || index >= countClasses())
        return plugabi::kInvalidArgument;
    *info = m_classes[static_cast<std::size_t>(index)].info;
    return plugabi::kResultOk;
}

plugabi::tresult CPluginFactory::createInstance(plugabi::FIDString cid, plugabi::FIDString iid, void** obj)
{
    if (obj == nullptr)
        return plugabi::kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr)
        return plugabi::kInvalidArgument;
    for (const auto& entry : m_classes) {
        // The class ID is compared over the whole fixed-size cid field. The first matching entry
        // wins, so a duplicate registered after it is never created.
        if (std::memcmp(entry.info.cid, cid, sizeof entry.info.cid) != 0)
            continue;
        // The instance is created with a null context, and a null result is reported as out of
        // memory.
        plugabi::FUnknown* instance = entry.create(nullptr);
        if (instance == nullptr)
            return plugabi::kOutOfMemory;
        const plugabi::tresult result = instance->queryInterface(iid, obj);
        // The creation reference is dropped after queryInterface, so the caller is left with only
        // the reference queryInterface handed out.
        instance->release();
        if (result != plugabi::kResultOk)
            *obj = nullptr;
        return result;
    }
    // No registered class matches the ID.
    return plugabi::kNoInterface;
}

} // namespace zeno::ext
