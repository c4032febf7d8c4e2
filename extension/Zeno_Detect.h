#pragma once
// The plug-and-play detector: installs a remote device on the keyboard's
// DAW-remote port pair when the host runs detection.

#include "extension/host/Host.h"

#include <atomic>

namespace zeno::ext {

class Zeno_Detect final : public plugabi::IPluginBase, public cantor::IDetector {
public:
    static plugabi::FUnknown* createInstance(void* context);

    plugabi::tresult queryInterface(const plugabi::TUID iid, void** obj) override;
    plugabi::uint32 addRef() override;
    plugabi::uint32 release() override;

    // 1 (the host skips this detector) once the remote device is installed
    // or while no extension service holds the host's classes.
    plugabi::tresult initialize(plugabi::FUnknown* context) override;
    plugabi::tresult terminate() override;

    plugabi::tresult detect() override;
    plugabi::tresult getDeviceTypeInfo(cantor::DetectorInfo* info) override;

private:
    Zeno_Detect() = default;
    ~Zeno_Detect() = default;

    std::atomic<plugabi::uint32> m_refs{1};
};

} // namespace zeno::ext
