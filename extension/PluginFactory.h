#pragma once
// The module's class factory: the standard behaviour of a plug-in factory
// (class enumeration, class information, instance creation by class ID), with
// the classes registered by whoever builds it.

#include "shared/plugabi/PluginBase.h"

#include <atomic>
#include <vector>

namespace zeno::ext {

using CreateFunction = plugabi::FUnknown* (*)(void* context);

class CPluginFactory final : public plugabi::IPluginFactory2 {
public:
    explicit CPluginFactory(const plugabi::PFactoryInfo& info);

    // A class with basic information only (its extended fields stay empty).
    bool registerClass(const plugabi::PClassInfo& info, CreateFunction create);
    bool registerClass(const plugabi::PClassInfo2& info, CreateFunction create);

    plugabi::tresult queryInterface(const plugabi::TUID iid, void** obj) override;
    plugabi::uint32 addRef() override;
    plugabi::uint32 release() override;

    plugabi::tresult getFactoryInfo(plugabi::PFactoryInfo* info) override;
    plugabi::int32 countClasses() override;
    plugabi::tresult getClassInfo(plugabi::int32 index, plugabi::PClassInfo* info) override;
    plugabi::tresult createInstance(plugabi::FIDString cid, plugabi::FIDString iid, void** obj) override;
    plugabi::tresult getClassInfo2(plugabi::int32 index, plugabi::PClassInfo2* info) override;

private:
    ~CPluginFactory();

    struct ClassEntry {
        plugabi::PClassInfo2 info;
        CreateFunction create;
    };

    std::atomic<plugabi::uint32> m_refs{1};
    plugabi::PFactoryInfo m_info;
    std::vector<ClassEntry> m_classes;
};

// The module's one factory while it is alive; the factory clears this when its
// last reference goes, so the next request builds a new one instead of
// handing out a deleted object.
extern std::atomic<CPluginFactory*> gPluginFactory;

// GetPluginFactory's work: the existing factory with one more reference, or a
// new one with the module's three classes.
plugabi::IPluginFactory* GetZenoPluginFactory();

} // namespace zeno::ext
