// Which instrument plays on the selected channel, what it is called, and the
// host values the core watches around it.
#include "extension/NexaCore.h"

#include "extension/ModuleGlobals.h"
#include "extension/ParameterFinder.h"
#include "extension/ZenoUseful.h"

namespace zeno::ext {

using cantor::HostRef;
using cantor::IDevice;
using cantor::int32;

namespace {

// Gives an empty string both for a null device and for a failed host call, so callers can compare
// names without an error check.
std::string displayName(IDevice* device)
{
    if (!device)
        return {};
    char16_t buffer[cantor::kMaxTextLength + 1] = {};
    if (device->getDisplayName(buffer, cantor::kMaxTextLength + 1) != cantor::kResultOk)
        return {};
    return Useful::getCString(buffer);
}

} // namespace

// Searches only the first VST Project Instruments rack in the VST Mixer. An entry matches when its
// first sub-device is connected to the channel and, if an instrument is given, is that instrument.
// With a null instrument, the first connected entry wins.
IDevice* CommonBase_Nexa::findProjectInstrumentEntry(IDevice* channel, IDevice* instrument)
{
    IDevice* vstMixer = ParameterFinder::getDeviceObject(host(), nullptr, "VST Mixer");
    if (!vstMixer || !channel)
        return nullptr;
    for (int32 i = 0; i < vstMixer->countSubDevices(); ++i) {
        IDevice* rack = vstMixer->getSubDevice(i);
        const char* id = rack ? rack->getClassName() : nullptr;
        if (!id || std::string_view(id) != "VST Project Instruments")
            continue;
        for (int32 j = 0; j < rack->countSubDevices(); ++j) {
            IDevice* entry = rack->getSubDevice(j);
            IDevice* first = entry ? entry->getSubDevice(0) : nullptr;
            auto connector = HostRef<cantor::IConnector>::query(first);
            if (!connector || !connector->isConnectedTo(channel))
                continue;
            if (!instrument || first == instrument)
                return entry;
        }
        return nullptr;
    }
    return nullptr;
}

// Needs m_midiOutputValue from SetMIDIOutput even on a new host, where the output text is not read
// and the channel's project-instruments entry supplies the instrument.
IDevice* CommonBase_Nexa::GetVSTiFromMIDIOutput()
{
    if (!m_midiOutputValue)
        return nullptr;
    if (m_newHost) {
        IDevice* entry = findProjectInstrumentEntry(m_selectedChannel, nullptr);
        return entry ? entry->getSubDevice(0) : nullptr;
    }
    const std::string text = Useful::getCString(Useful::getValueString(m_midiOutputValue.get()));
    const auto dash = text.find('-');
    // Old host: the text before the dash, with the dash at index 2 to 4, is a 1-based rack number,
    // so a prefix read as 3 selects rack sub-device 2. A dash at 0, 1 or past 4 rejects the text,
    // as does a number below 1.
    if (dash == std::string::npos || dash < 2 || dash > 4)
        return nullptr;
    const long number = Useful::strToL(text.substr(0, dash).c_str(), false);
    if (number < 1)
        return nullptr;
    IDevice* rack = ParameterFinder::getDeviceObject(host(), nullptr, ParameterFinder::kPathRackInstruments);
    IDevice* slot = rack ? rack->getSubDevice(int32(number - 1)) : nullptr;
    IDevice* instrument = ParameterFinder::getDeviceObject(host(), slot, "%BLANK%");
    if (!instrument)
        return nullptr;
    std::string after = text.substr(dash + 1);
    Useful::removeSpaceFromString(after, true);
    const std::string name = displayName(instrument);
    // The rack instrument is accepted only when its display name is non-empty and found in the
    // text after the dash, once removeSpaceFromString has processed that text.
    return !name.empty() && Useful::isContainedInString(std::string_view(after), std::string_view(name), false)
               ? instrument
               : nullptr;
}

// Instrument tracks use the instrument path directly, and MIDI tracks go through the output value.
// Audio or other channels have no instrument.
IDevice* CommonBase_Nexa::GetVSTi()
{
    if (Useful::isInstrumentTrack(m_selectedChannel))
        return ParameterFinder::getDeviceObject(host(), m_selectedChannel, ParameterFinder::kPathInstrument);
    if (Useful::isMIDITrack(m_selectedChannel))
        return GetVSTiFromMIDIOutput();
    return nullptr;
}

void CommonBase_Nexa::SetMIDIOutput()
{
    // The old value is unwatched before it is released. A non-MIDI channel leaves it null, which
    // makes GetVSTiFromMIDIOutput answer null.
    if (m_midiOutputValue)
        unwatch(m_midiOutputValue.get());
    m_midiOutputValue.reset();
    if (!Useful::isMIDITrack(m_selectedChannel))
        return;
    m_midiOutputValue = HostRef<cantor::IValue>::adopt(m_selectedChannel->getValue("output"));
    if (m_midiOutputValue)
        watch(m_midiOutputValue.get());
}

void CommonBase_Nexa::SetVSTiSlot()
{
    const bool instrumentTrack = Useful::isInstrumentTrack(m_selectedChannel);
    // On a new host this needs m_instrument set first. The slot is watched only for instrument
    // tracks, so a MIDI track's entry is found but not watched.
    if (!m_newHost && instrumentTrack)
        m_instrumentSlot = ParameterFinder::getDeviceObject(host(), m_selectedChannel, ParameterFinder::kPathSlot);
    else if (m_newHost && (instrumentTrack || Useful::isMIDITrack(m_selectedChannel)) && m_instrument)
        m_instrumentSlot = findProjectInstrumentEntry(m_selectedChannel, m_instrument);
    if (m_instrumentSlot && instrumentTrack)
        watch(m_instrumentSlot);
}

void CommonBase_Nexa::SetBayProg()
{
    // Only an old host's instrument whose display name is exactly KestrelOne gets its bayProg
    // value.
    if (m_newHost || !m_instrument || displayName(m_instrument) != "KestrelOne")
        return;
    m_bankProgramValue = HostRef<cantor::IValue>::adopt(m_instrument->getValue("bayProg"));
    if (m_bankProgramValue)
        watch(m_bankProgramValue.get());
}

void CommonBase_Nexa::SetAutomationWriteOfVSTi()
{
    // Returns while a value is already held, so repeated calls adopt and watch writeEnable only
    // once.
    if (!m_instrument || m_writeEnableValue)
        return;
    m_writeEnableValue = HostRef<cantor::IValue>::adopt(m_instrument->getValue("writeEnable"));
    if (m_writeEnableValue)
        watch(m_writeEnableValue.get());
}

std::string CommonBase_Nexa::GetVSTiName()
{
    std::string name = kTrackName_Other;
    if (!m_instrument) {
        if (Useful::isAudioTrack(m_selectedChannel))
            name = kTrackName_Audio;
        else if (Useful::isMIDITrack(m_selectedChannel))
            name = kTrackName_MIDI;
        return name;
    }
    std::u16string text;
    // The slot's effectType string, cut to kMaxTextLength, comes first. The display name is read
    // only on an old host without a slot, so a new host without a slot keeps Other Track.
    if (m_instrumentSlot) {
        auto type = HostRef<cantor::IValue>::adopt(m_instrumentSlot->getValue("effectType"));
        text = Useful::getValueString(type.get()).substr(0, cantor::kMaxTextLength);
    } else if (!m_newHost) {
        char16_t buffer[cantor::kMaxTextLength + 1] = {};
        if (m_instrument->getDisplayName(buffer, cantor::kMaxTextLength + 1) == cantor::kResultOk)
            text = buffer;
    }
    // Empty or non-ASCII text keeps Other Track. Otherwise every space is erased, so "Grand Piano"
    // is returned as "GrandPiano".
    if (!text.empty() && Useful::isASCIIString(text)) {
        name = Useful::getCString(text);
        std::erase(name, ' ');
    }
    return name;
}

} // namespace zeno::ext
