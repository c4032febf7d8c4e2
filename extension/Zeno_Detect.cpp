/*
 * Implements the plug-and-play detector as a reference-counted plugin object. The host gets it
 * from createInstance and asks for IPluginBase or IDetector through queryInterface. It then calls
 * initialize to learn whether detection should run at all, and detect to install the remote
 * device.
 */
#include "extension/Zeno_Detect.h"

#include "extension/DeviceSetupManager.h"
#include "extension/ModuleGlobals.h"

#include <cstring>

namespace zeno::ext {

plugabi::FUnknown* Zeno_Detect::createInstance(void*)
{
    // The object starts with one reference (m_refs is 1), which belongs to the caller. The cast
    // picks the IPluginBase path because the class reaches FUnknown through two bases.
    return static_cast<plugabi::IPluginBase*>(new Zeno_Detect());
}

plugabi::tresult Zeno_Detect::queryInterface(const plugabi::TUID iid, void** obj)
{
    if (obj == nullptr)
        return plugabi::kInvalidArgument;
    // Each successful query adds a reference that the caller must release; an unknown interface
    // clears *obj.
    if (plugabi::kFUnknownIID.Equals(iid) || plugabi::kIPluginBaseIID.Equals(iid)) {
        addRef();
        *obj = static_cast<plugabi::IPluginBase*>(this);
        return plugabi::kResultOk;
    }
    if (cantor::IDetector::iid.Equals(iid)) {
        addRef();
        *obj = static_cast<cantor::IDetector*>(this);
        return plugabi::kResultOk;
    }
    *obj = nullptr;
    return plugabi::kNoInterface;
}

plugabi::uint32 Zeno_Detect::addRef()
{
    return ++m_refs;
}

plugabi::uint32 Zeno_Detect::release()
{
    // The decremented value is used instead of a second read of m_refs, so two threads releasing
    // at once cannot both delete.
    const plugabi::uint32 left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

plugabi::tresult Zeno_Detect::initialize(plugabi::FUnknown*)
{
    if (g_isRemoteInstalled || gpHostClasses.load() == nullptr)
        return plugabi::kResultFalse;
    return plugabi::kResultOk;
}

plugabi::tresult Zeno_Detect::terminate()
{
    return plugabi::kResultOk;
}

plugabi::tresult Zeno_Detect::detect()
{
    return InstallRemoteDevice();
}

plugabi::tresult Zeno_Detect::getDeviceTypeInfo(cantor::DetectorInfo* info)
{
    if (info == nullptr)
        return plugabi::kInvalidArgument;
    // strncpy leaves the buffer unterminated when the text fills it, so the last byte is set to 0
    // explicitly.
    std::strncpy(info->deviceType, "Remote Devices", sizeof info->deviceType - 1);
    info->deviceType[sizeof info->deviceType - 1] = 0;
    std::strncpy(info->detectionType, "Plug and Play", sizeof info->detectionType - 1);
    info->detectionType[sizeof info->detectionType - 1] = 0;
    return plugabi::kResultOk;
}

} // namespace zeno::ext
