#pragma once
// The common part of remote devices: implements the host's remote-device face
// by forwarding to the standard the host hands over in init, and counts
// references.

#include "extension/host/Host.h"

#include <atomic>

namespace zeno::ext {

class HWRemoteBase : public cantor::IHWRemote {
public:
    plugabi::tresult queryInterface(const plugabi::TUID iid, void** obj) override;
    plugabi::uint32 addRef() override;
    plugabi::uint32 release() override;

    plugabi::tresult initialize(plugabi::FUnknown* context) override;
    plugabi::tresult terminate() override;

    plugabi::TBool init(cantor::IHWRemoteStandard* standard) override;
    plugabi::TBool term() override;
    plugabi::tresult open() override;
    plugabi::tresult close() override;
    plugabi::tresult resetAll() override;
    plugabi::tresult changeValue(plugabi::int32 control, plugabi::int32 value) override;
    plugabi::tresult doMidiEvent(const cantor::RemoteMidiEvent* event) override;
    plugabi::tresult sendController(void* control, plugabi::int32 index, plugabi::int32 value) override;
    plugabi::tresult sendText(plugabi::int32 display, plugabi::int32 row, const plugabi::char16* text) override;
    plugabi::tresult activateBank(plugabi::FIDString bank) override;
    plugabi::tresult deactivateBank(plugabi::FIDString bank) override;
    plugabi::tresult activateLayer(plugabi::FIDString layer) override;
    void onIdle() override;

protected:
    virtual ~HWRemoteBase() = default;

    cantor::IHWRemoteStandard* standard() const { return m_standard; }

    // Helpers named by the standard's operation of the same role; each does
    // nothing (kResultFalse, -1 or null) without a standard.
    plugabi::tresult setRemoteProperty(plugabi::uint32 property, plugabi::int32 value);
    plugabi::tresult addUserFunctions(plugabi::int32 count, const cantor::RemoteUserFunction* functions);
    cantor::IHWRemoteBank* createBank(plugabi::FIDString name);
    plugabi::int32 addRemoteControl(plugabi::FIDString name, plugabi::int32 status, plugabi::int32 channel,
                                    plugabi::int32 data1, plugabi::int32 maxValue, plugabi::int32 flags);
    plugabi::tresult changeValueStandard(plugabi::int32 control, plugabi::int32 value);
    plugabi::tresult sendStandard(const plugabi::uint8* data, plugabi::int32 length);
    plugabi::tresult setLayerStandard(plugabi::FIDString layer);

private:
    std::atomic<plugabi::uint32> m_refs{1};
    cantor::IHWRemoteStandard* m_standard = nullptr;
};

} // namespace zeno::ext
