/*
 * Implements the reference-counted remote-device object the host drives. The host hands its
 * standard implementation to init, and afterwards most calls forward to it. Before that, or when
 * null was passed, each forwarded call returns a fixed default instead. Text, bank and layer
 * notifications and onIdle are accepted and ignored.
 */
#include "extension/HWRemoteBase.h"

namespace zeno::ext {

using plugabi::kResultFalse;
using plugabi::kResultOk;
using plugabi::tresult;

tresult HWRemoteBase::queryInterface(const plugabi::TUID iid, void** obj)
{
    if (obj == nullptr)
        return plugabi::kInvalidArgument;
    // All three identities give the same IHWRemote pointer, and a reference is added before it is
    // handed out, so the caller must release it.
    if (plugabi::kFUnknownIID.Equals(iid) || plugabi::kIPluginBaseIID.Equals(iid) ||
        cantor::IHWRemote::iid.Equals(iid)) {
        addRef();
        *obj = static_cast<cantor::IHWRemote*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return plugabi::kNoInterface;
}

plugabi::uint32 HWRemoteBase::addRef()
{
    // The count starts at 1, so the creator already holds one reference.
    return ++m_refs;
}

plugabi::uint32 HWRemoteBase::release()
{
    // The decremented value is kept in a local because the member is gone after delete this.
    const plugabi::uint32 left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

tresult HWRemoteBase::initialize(plugabi::FUnknown*)
{
    return kResultOk;
}

tresult HWRemoteBase::terminate()
{
    return kResultOk;
}

plugabi::TBool HWRemoteBase::init(cantor::IHWRemoteStandard* standard)
{
    // The standard is only stored, with no reference taken, and replaces any earlier one; term
    // leaves it in place.
    m_standard = standard;
    return 1;
}

plugabi::TBool HWRemoteBase::term()
{
    return 1;
}

tresult HWRemoteBase::open()
{
    // open and close succeed without a standard, whereas the other forwards report kResultFalse.
    return m_standard != nullptr ? m_standard->open() : kResultOk;
}

tresult HWRemoteBase::close()
{
    return m_standard != nullptr ? m_standard->close() : kResultOk;
}

tresult HWRemoteBase::resetAll()
{
    return m_standard != nullptr ? m_standard->resetAll() : kResultFalse;
}

tresult HWRemoteBase::changeValue(plugabi::int32 control, plugabi::int32 value)
{
    // Takes the same path as the helper changeValueStandard, so both behave alike without a
    // standard.
    return changeValueStandard(control, value);
}

tresult HWRemoteBase::doMidiEvent(const cantor::RemoteMidiEvent* event)
{
    return m_standard != nullptr ? m_standard->doMidiEvent(event) : kResultFalse;
}

tresult HWRemoteBase::sendController(void* control, plugabi::int32 index, plugabi::int32 value)
{
    return m_standard != nullptr ? m_standard->sendController(control, index, value) : kResultFalse;
}

tresult HWRemoteBase::sendText(plugabi::int32, plugabi::int32, const plugabi::char16*)
{
    return kResultOk;
}

tresult HWRemoteBase::activateBank(plugabi::FIDString)
{
    return kResultOk;
}

tresult HWRemoteBase::deactivateBank(plugabi::FIDString)
{
    return kResultOk;
}

tresult HWRemoteBase::activateLayer(plugabi::FIDString)
{
    return kResultOk;
}

void HWRemoteBase::onIdle() {}

tresult HWRemoteBase::setRemoteProperty(plugabi::uint32 property, plugabi::int32 value)
{
    return m_standard != nullptr ? m_standard->setRemoteProperty(property, value) : kResultFalse;
}

tresult HWRemoteBase::addUserFunctions(plugabi::int32 count, const cantor::RemoteUserFunction* functions)
{
    return m_standard != nullptr ? m_standard->addUserFunctions(count, functions) : kResultFalse;
}

cantor::IHWRemoteBank* HWRemoteBase::createBank(plugabi::FIDString name)
{
    return m_standard != nullptr ? m_standard->createBank(name) : nullptr;
}

plugabi::int32 HWRemoteBase::addRemoteControl(plugabi::FIDString name, plugabi::int32 status, plugabi::int32 channel,
                                              plugabi::int32 data1, plugabi::int32 maxValue, plugabi::int32 flags)
{
    // Without a standard, -1 is returned in place of the standard's int32 result.
    return m_standard != nullptr ? m_standard->addRemoteControl(name, status, channel, data1, maxValue, flags) : -1;
}

tresult HWRemoteBase::changeValueStandard(plugabi::int32 control, plugabi::int32 value)
{
    return m_standard != nullptr ? m_standard->changeValue(control, value) : kResultFalse;
}

tresult HWRemoteBase::sendStandard(const plugabi::uint8* data, plugabi::int32 length)
{
    return m_standard != nullptr ? m_standard->sendStandard(data, length) : kResultFalse;
}

tresult HWRemoteBase::setLayerStandard(plugabi::FIDString layer)
{
    return m_standard != nullptr ? m_standard->setLayerStandard(layer) : kResultFalse;
}

} // namespace zeno::ext
