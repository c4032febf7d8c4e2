#pragma once
// Finds the keyboard's DAW-remote port pair among the host's ports and
// installs remote devices on it. Created afresh for each detection run.

#include "extension/host/Host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zeno::ext {

struct MIDIPortSet {
    cantor::IPort* first = nullptr;  // the input (direction query true)
    cantor::IPort* second = nullptr; // the output of the same name
};

struct PortNamePattern {
    std::string baseName;
    std::uint8_t portNumber;
};

enum class PortKind { Audio = 0, MIDI = 1, Both = 2 };

class DeviceSetupManager {
public:
    explicit DeviceSetupManager(cantor::IHostClasses* host) : m_host(host) {}
    virtual ~DeviceSetupManager() = default;

    // Replaces the port sets; true when at least one was found. Several
    // keyboards publishing the same names are paired in registry order: the
    // i-th input of a name goes with the i-th output of that name.
    bool searchMIDIPorts(const std::vector<PortNamePattern>& patterns, bool exact);
    static bool comparePortName(const std::string& name, const std::vector<PortNamePattern>& patterns, bool exact);
    bool isRemoteDeviceInstalled(const char* deviceName);
    // 0 = at least one device created and connected; 1 = no port sets; -1 =
    // no device list; 2 = no host or no class ID.
    int installRemoteDevice(const plugabi::TUID classId);
    void uninstallRemoteDevices(const char* deviceName, bool keepFirst);
    void replaceDisplayPortName(const std::u16string& find, const std::u16string& replace, PortKind kind);

    const std::vector<MIDIPortSet>& portSets() const { return m_portSets; }

private:
    cantor::IHostClasses* m_host;
    std::vector<MIDIPortSet> m_portSets;
};

// Detection as the detector runs it: 1 when the keyboard's port pair is not
// there, the installation's error when installing fails, else 0 (and the
// remote device counts as installed from then on).
int InstallRemoteDevice();

} // namespace zeno::ext
