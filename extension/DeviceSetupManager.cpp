/*
 * Finds a keyboard's system MIDI ports in the host's port registry, pairs each input with an
 * output of the same name, and installs one remote device per pair, connecting it to both ports.
 * searchMIDIPorts() fills m_portSets, which installRemoteDevice() then reads by index, so the
 * search must run first. InstallRemoteDevice() runs these steps in order and sets
 * g_isRemoteInstalled. Other members remove devices by name and rewrite the display names of
 * system ports.
 */
#include "extension/DeviceSetupManager.h"

#include "extension/ModuleGlobals.h"
#include "extension/ZenoClassIDs.h"
#include "extension/ZenoUseful.h"

#include <cstdio>
#include <cstring>

namespace zeno::ext {

using cantor::HostRef;

namespace {

std::u16string textOf(plugabi::tresult (cantor::IPort::*get)(plugabi::char16*, plugabi::int32), cantor::IPort* port)
{
    // One slot longer than the maximum text length and zero-filled. The last slot is forced to
    // zero afterwards, so the string always ends even if the port fills the buffer.
    plugabi::char16 buffer[cantor::kMaxTextLength + 1] = {};
    // A failed call gives an empty string, which callers treat as "no name".
    if ((port->*get)(buffer, cantor::kMaxTextLength + 1) != plugabi::kResultOk)
        return {};
    buffer[cantor::kMaxTextLength] = 0;
    return std::u16string(buffer);
}

bool isSystemPort(cantor::IPort* port)
{
    const char* group = port->getGroup();
    // A port with no group is never counted as a system port.
    return group != nullptr && std::strcmp(group, "system") == 0;
}

bool isOfType(cantor::IPort* port, const char* type)
{
    const char* t = port->getType();
    return t != nullptr && std::strcmp(t, type) == 0;
}

} // namespace

bool DeviceSetupManager::comparePortName(const std::string& name, const std::vector<PortNamePattern>& patterns,
                                         bool exact)
{
    for (const auto& pattern : patterns) {
        char wanted[300];
        // Builds the wanted name as the base name, " Port" and the number; for example, base "Foo"
        // with 2 gives "Foo Port2". Longer results are cut off at the 300-byte buffer.
        std::snprintf(wanted, sizeof wanted, "%s Port%d", pattern.baseName.c_str(), pattern.portNumber);
        // Exact mode requires the whole name to match; otherwise it is enough that the name
        // contains the pattern.
        const bool match = exact ? Useful::isSameString(std::string_view(name), std::string_view(wanted), true)
                                 : Useful::isContainedInString(std::string_view(name), std::string_view(wanted), true);
        if (match)
            return true;
    }
    return false;
}

bool DeviceSetupManager::searchMIDIPorts(const std::vector<PortNamePattern>& patterns, bool exact)
{
    auto registry = HostRef<cantor::IPortRegistry>::service(m_host);
    // Returns early without clearing m_portSets, so a previous search result is kept.
    if (!registry || patterns.empty())
        return false;

    struct Named {
        cantor::IPort* port;
        std::u16string name;
        bool taken = false;
    };
    std::vector<Named> inputs;
    std::vector<Named> outputs;
    const plugabi::int32 count = registry->countPorts();
    // A nonzero getDirection() sorts a port into the inputs, zero into the outputs.
    for (plugabi::int32 i = 0; i < count; ++i) {
        cantor::IPort* port = registry->getPort(i);
        if (port == nullptr || !isOfType(port, "midi") || !isSystemPort(port))
            continue;
        std::u16string name = textOf(&cantor::IPort::getName, port);
        // Ports without a readable name, or matching no pattern, are skipped.
        if (name.empty() || !comparePortName(Useful::getCString(name), patterns, exact))
            continue;
        (port->getDirection() ? inputs : outputs).push_back({port, std::move(name)});
    }

    // Each input takes the first unclaimed output with an identical name. Inputs with no such
    // output are dropped.
    m_portSets.clear();
    for (const auto& in : inputs) {
        for (auto& out : outputs) {
            if (!out.taken && out.name == in.name) {
                // Each output serves one input: a second keyboard with the same
                // names gets its own output, not the first keyboard's.
                out.taken = true;
                m_portSets.push_back({in.port, out.port});
                break;
            }
        }
    }
    // True as soon as at least one input/output pair was formed.
    return !m_portSets.empty();
}

bool DeviceSetupManager::isRemoteDeviceInstalled(const char* deviceName)
{
    auto devices = HostRef<cantor::IDeviceList2>::service(m_host);
    if (!devices || deviceName == nullptr)
        return false;
    // Only index 0 is asked for, which answers whether any device of that name exists.
    return devices->getDevice(deviceName, 0) != nullptr;
}

int DeviceSetupManager::installRemoteDevice(const plugabi::TUID classId)
{
    // Return codes: 2 for no host or class id, -1 for no device list, 1 when no device was
    // connected (including when there are no pairs), and 0 when at least one was.
    if (m_host == nullptr || classId == nullptr)
        return 2;
    auto devices = HostRef<cantor::IDeviceList2>::service(m_host);
    if (!devices)
        return -1;
    int result = 1;
    for (std::size_t i = 0; i < m_portSets.size(); ++i) {
        // The pair's index is passed as the device index, so device i is created for pair i.
        cantor::IDevice* device =
            devices->createDevice(classId, static_cast<plugabi::int32>(i), cantor::IDeviceList2::kPlugAndPlay);
        auto connector = HostRef<cantor::IConnector>::query(device);
        // A device without a connector is skipped and does not count towards success.
        if (!connector)
            continue;
        connector->connect(m_portSets[i].first);
        connector->connect(m_portSets[i].second);
        result = 0;
    }
    return result;
}

void DeviceSetupManager::uninstallRemoteDevices(const char* deviceName, bool keepFirst)
{
    auto devices = HostRef<cantor::IDeviceList2>::service(m_host);
    if (!devices || deviceName == nullptr)
        return;
    // The count is taken once. index stays put, so each removal moves the next device into the
    // same slot. For example, with keepFirst, if the first display name matches, it is kept and
    // the other devices are removed from index 1 onwards.
    const plugabi::int32 count = devices->countDevices(deviceName);
    plugabi::int32 index = 0;
    for (plugabi::int32 n = 0; n < count; ++n) {
        cantor::IDevice* device = devices->getDevice(deviceName, index);
        // Stops early if the list ran out before the count was reached.
        if (device == nullptr)
            break;
        if (index == 0 && keepFirst) {
            plugabi::char16 buffer[cantor::kMaxTextLength + 1] = {};
            device->getDisplayName(buffer, cantor::kMaxTextLength + 1);
            buffer[cantor::kMaxTextLength] = 0;
            // Only a first device whose display name equals deviceName is kept; otherwise it is
            // removed like the rest.
            if (Useful::getCString(buffer) == deviceName) {
                index = 1;
                continue;
            }
        }
        devices->removeDevice(device);
    }
}

void DeviceSetupManager::replaceDisplayPortName(const std::u16string& find, const std::u16string& replace,
                                                PortKind kind)
{
    auto registry = HostRef<cantor::IPortRegistry>::service(m_host);
    // An empty search text is ignored; nothing is replaced.
    if (!registry || find.empty())
        return;
    const plugabi::int32 count = registry->countPorts();
    for (plugabi::int32 i = 0; i < count; ++i) {
        cantor::IPort* port = registry->getPort(i);
        if (port == nullptr || !isSystemPort(port))
            continue;
        // Audio and MIDI requests keep only system ports of that type.
        if ((kind == PortKind::Audio && !isOfType(port, "audio")) || (kind == PortKind::MIDI && !isOfType(port, "midi")))
            continue;
        std::u16string display = textOf(&cantor::IPort::getDisplayName, port);
        // The display name is written back only when replaceString() reports that a replacement
        // was made.
        if (Useful::replaceString(display, std::u16string_view(find), std::u16string_view(replace)))
            port->setDisplayName(display.c_str());
    }
}

int InstallRemoteDevice()
{
    DeviceSetupManager manager(gpHostClasses.load());
    // Both patterns use port number 2 and are matched by containment, since searchMIDIPorts() is
    // called with exact false.
    const std::vector<PortNamePattern> patterns{{"Velmor Zeno Series", 2}, {kRemoteName, 2}};
    // Returns 1 when no matching input/output pair was found.
    if (!manager.searchMIDIPorts(patterns, false))
        return 1;
    // When a device of the remote's name already exists, nothing is installed, but the flag is
    // still set.
    if (!manager.isRemoteDeviceInstalled(kRemoteName)) {
        const int result = manager.installRemoteDevice(kZenoHWRemoteClassID.data());
        if (result != 0)
            return result;
    }
    g_isRemoteInstalled = true;
    return 0;
}

} // namespace zeno::ext
