/*
 * Finds host values for the core. A device is reached by a backslash-separated path of class
 * names. Values are found either by tag anywhere below a device or by a track-parameter type on a
 * channel. Each search fills a ParamSearchList whose records take a tag or type and receive a
 * value reference and a display name. The one-item getters build a one-record list, run the list
 * search and return that record. A path starts at the given device's sub-devices or, with no
 * device, at the host's device-list service, and getDeviceObject accepts it only when exactly one
 * device matches.
 */
#include "extension/ParameterFinder.h"

#include "extension/ZenoHostUseful.h"
#include "extension/ZenoUseful.h"

#include <cstdio>

namespace zeno::ext::ParameterFinder {

using cantor::HostRef;
using cantor::IDevice;
using cantor::IValue;
using cantor::int32;

// A null tag array gives every record tag 0. Records start with no value and no name.
void setupParamSearchInfo(int count, const int32* tags, ParamSearchList& list)
{
    list.clear();
    for (int i = 0; i < count; ++i)
        list.push_back(ParamSearchInfo{tags ? tags[i] : 0, {}, {}});
}

bool getDeviceClassNameFromPath(std::string_view path, std::string& segment, std::string_view& rest)
{
    // The leading backslash is optional: the path \A\B gives segment A and rest B. An empty first
    // segment fails, and %BLANK% means an empty class name.
    if (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    const auto end = path.find('\\');
    const std::string_view first = path.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : path.substr(end + 1);
    if (first.empty())
        return false;
    segment = first == "%BLANK%" ? std::string{} : std::string(first);
    return true;
}

void getSubDevicesFromPath(cantor::IHostClasses* host, IDevice* device, const std::string& segment,
                           std::vector<IDevice*>& out)
{
    // Below a device, only direct sub-devices whose class name equals the segment match; a null
    // class name compares as empty. Without a device, the host's device list is asked by class
    // name.
    if (device) {
        for (int32 i = 0; i < device->countSubDevices(); ++i) {
            IDevice* sub = device->getSubDevice(i);
            const char* id = sub ? sub->getClassName() : nullptr;
            if (sub && segment == (id ? id : ""))
                out.push_back(sub);
        }
        return;
    }
    auto list = HostRef<cantor::IDeviceList>::service(host);
    if (!list)
        return;
    const int32 count = list->countDevices(segment.c_str());
    for (int32 i = 0; i < count; ++i)
        if (IDevice* found = list->getDevice(segment.c_str(), i))
            out.push_back(found);
}

void getDeviceObjects(cantor::IHostClasses* host, IDevice* device, std::string_view path, std::vector<IDevice*>& out)
{
    std::string segment;
    std::string_view rest;
    if (!getDeviceClassNameFromPath(path, segment, rest))
        return;
    std::vector<IDevice*> found;
    getSubDevicesFromPath(host, device, segment, found);
    // The last segment collects its matches; earlier ones recurse into every match, so one path
    // can fan out to several devices.
    if (rest.empty()) {
        out.insert(out.end(), found.begin(), found.end());
        return;
    }
    for (IDevice* next : found)
        getDeviceObjects(host, next, rest, out);
}

IDevice* getDeviceObject(cantor::IHostClasses* host, IDevice* device, std::string_view path)
{
    std::vector<IDevice*> found;
    getDeviceObjects(host, device, path, found);
    // Zero matches or several matches both give nullptr.
    return found.size() == 1 ? found.front() : nullptr;
}

std::u16string valueDisplayName(IDevice* device, int32 tag)
{
    if (!device)
        return {};
    // The buffer starts zeroed, and a failed call gives an empty name.
    char16_t buffer[cantor::kMaxTextLength + 1] = {};
    if (device->getValueDisplayName(tag, buffer, cantor::kMaxTextLength + 1) != cantor::kResultOk)
        return {};
    return buffer;
}

namespace {

HostRef<IValue> namedValue(IDevice* device, const std::string& name)
{
    // The reference getValue returns is adopted, not added to.
    return device ? HostRef<IValue>::adopt(device->getValue(name.c_str())) : HostRef<IValue>{};
}

// The first direct sub-device that has a value of that name.
HostRef<IValue> firstSubDeviceValue(IDevice* channel, const char* name)
{
    // Sub-devices are tried in index order, and the first that has the name wins.
    for (int32 i = 0; i < channel->countSubDevices(); ++i)
        if (auto value = namedValue(channel->getSubDevice(i), name))
            return value;
    return {};
}

std::u16string ownerName(IValue* value)
{
    return value ? valueDisplayName(Useful::getIDeviceFromIValue(value), value->getTag()) : std::u16string{};
}

IDevice* eqDevice(IDevice* channel)
{
    // The named EQ sub-device is preferred; the path kPathEQ is the fallback.
    if (auto getter = HostRef<cantor::IDeviceGetter>::query(channel))
        if (IDevice* eq = getter->getSubDeviceByName(kChannelEQName))
            return eq;
    return getDeviceObject(nullptr, channel, kPathEQ);
}

void fillTrackRecord(IDevice* channel, ParamSearchInfo& record)
{
    const int32 type = record.tag;
    const bool midi = Useful::isMIDITrack(channel);
    if (type == kVolume || type == kName) {
        record.value = namedValue(channel, type == kVolume ? "volume" : "name");
        if (record.value)
            record.name = valueDisplayName(channel, record.value->getTag());
    } else if (type == kPan && midi) {
        record.value = namedValue(channel, "pan");
        if (record.value)
            record.name = ownerName(record.value.get());
    } else if (type >= kPan && type <= kStereoPanType) {
        if (midi)
            return;
        static const char* const names[] = {"panX", "panX2", "stereoPanType"};
        record.value = firstSubDeviceValue(channel, names[type - kPan]);
        if (record.value)
            record.name = ownerName(record.value.get());
    } else if (type >= kQuickControlFirst && type < kQDestinationFirst + 8) {
        const bool control = type < kQDestinationFirst;
        // The number is 1-based; for example type kQDestinationFirst + 2 looks for
        // "QDestination3", and that text becomes the record's name.
        const int n = control ? type - kQuickControlFirst + 1 : type - kQDestinationFirst + 1;
        const std::string name = (control ? "QuickControl" : "QDestination") + std::to_string(n);
        record.value = namedValue(getDeviceObject(nullptr, channel, kPathQuickControls), name);
        if (record.value)
            record.name = Useful::getTString(name);
    } else if (type >= kEqFirst && type <= kEqLast) {
        static const char* const kinds[] = {"on", "type", "gain", "freq", "q"};
        // The band cycles every four types and the kind advances every four; for example kEqFirst
        // + 5 looks for "band2:type".
        const int band = (type - kEqFirst) % 4 + 1;
        char name[32];
        std::snprintf(name, sizeof name, "band%d:%s", band, kinds[(type - kEqFirst) / 4]);
        IDevice* eq = eqDevice(channel);
        record.value = namedValue(eq, name);
        if (record.value)
            record.name = valueDisplayName(eq, record.value->getTag());
    }
}

void searchTags(IDevice* device, ParamSearchList& list)
{
    // The walk is depth-first, values before sub-devices. A record already holding a value keeps
    // it, so the first match in walk order wins, and records sharing a tag are all filled.
    for (int32 i = 0; i < device->countValues(); ++i) {
        auto value = HostRef<IValue>::adopt(device->getValueByIndex(i));
        if (!value)
            continue;
        const int32 tag = value->getTag();
        for (auto& record : list) {
            if (record.tag != tag || record.value)
                continue;
            record.value = HostRef<IValue>::adopt(device->getValueByTag(tag));
            record.name = valueDisplayName(device, tag);
        }
    }
    for (int32 i = 0; i < device->countSubDevices(); ++i)
        if (IDevice* sub = device->getSubDevice(i))
            searchTags(sub, list);
}

} // namespace

bool getTrackParameters(IDevice* channel, ParamSearchList& list)
{
    // A null channel fails. Otherwise the answer is true even when records stay empty.
    if (!channel)
        return false;
    for (auto& record : list)
        fillTrackRecord(channel, record);
    return true;
}

namespace {

// A search for one item: the list form with its only record's answer.
HostRef<IValue> findOne(IDevice* device, int32 key, std::u16string* name, bool (*search)(IDevice*, ParamSearchList&))
{
    ParamSearchList list;
    setupParamSearchInfo(1, &key, list);
    search(device, list);
    // The name is copied out, and the value reference is moved to the caller.
    if (name)
        *name = list.front().name;
    return std::move(list.front().value);
}

} // namespace

HostRef<IValue> getTrackParameter(IDevice* channel, int32 type, std::u16string* name)
{
    return findOne(channel, type, name, getTrackParameters);
}

bool getParameters(IDevice* device, ParamSearchList& list)
{
    if (!device)
        return false;
    searchTags(device, list);
    return true;
}

HostRef<IValue> getParameter(IDevice* device, int32 tag, std::u16string* name)
{
    return findOne(device, tag, name, getParameters);
}

bool getVSTiParameters(IDevice* channel, ParamSearchList& list)
{
    // Instrument parameters sit at kPathInstrumentParameters below the channel. If that path does
    // not resolve to exactly one device, the answer is false.
    return getParameters(getDeviceObject(nullptr, channel, kPathInstrumentParameters), list);
}

HostRef<IValue> getVSTiParameter(IDevice* channel, int32 tag, std::u16string* name)
{
    return getParameter(getDeviceObject(nullptr, channel, kPathInstrumentParameters), tag, name);
}

} // namespace zeno::ext::ParameterFinder
