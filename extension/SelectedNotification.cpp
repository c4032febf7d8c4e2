/*
 * DAWInfo turns the host application's name, version and build texts into numbers. MixerMonitor
 * registers a dependent with the host's update handler on the mixer device and on its "selected"
 * values, and keeps one flag per registration so each is added once and removed once. Free
 * functions walk the project tree depth-first for a selected track, recording child indices as a
 * path, and resolve the mixer's selected sub-device by index. VSelectedNotification combines these
 * into a single update step that sends deactivations before activations. Its idle check re-walks
 * the stored path so the full search runs only when the cached track is no longer found selected
 * there.
 */
#include "extension/SelectedNotification.h"

#include "extension/ZenoUseful.h"

#include <array>
#include <cctype>
#include <string_view>

namespace zeno::ext {

using cantor::HostRef;
using cantor::IDevice;
using cantor::int32;

namespace {

// Calls the given getter through the member pointer into a zeroed buffer one element larger than
// the length passed, so the text always ends in a zero; a failing getter gives an empty string.
std::string readText(cantor::IHostApplicationW* app, cantor::tresult (cantor::IHostApplicationW::*get)(cantor::char16*, int32))
{
    char16_t buffer[cantor::kMaxTextLength + 1] = {};
    if ((app->*get)(buffer, cantor::kMaxTextLength + 1) != cantor::kResultOk)
        return {};
    return Useful::getCString(buffer);
}

// Reads decimal digits from the start; -1 when there are none.
int leadingNumber(std::string_view text)
{
    // The text must start with a digit, so callers first skip to the first digit, e.g. "v7" alone
    // gives -1.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())))
        return -1;
    long n = 0;
    for (char c : text) {
        // Digits stop being added once n exceeds 100000000, which keeps n * 10 + 9 inside int;
        // "1234567890123" stops after nine digits and gives 123456789.
        if (!std::isdigit(static_cast<unsigned char>(c)) || n > 100000000)
            break;
        n = n * 10 + (c - '0');
    }
    return int(n);
}

// One row of the host-name table: a name fragment and the index reported when it matches.
struct NameRow {
    const char* fragment;
    int index;
};
// Edition names first: every one of them contains the plain product name.
constexpr std::array<NameRow, 8> kHostNames{{
    {"Cantor Summit", 4},
    {"Cantor Studio", 4},
    {"Cantor Stage", 3},
    {"Cantor Plus", 3},
    {"Cantor Lite", 2},
    {"Cantor Starter", 1},
    {"Cantor", 5},
    {"Solvang", 6},
}};

} // namespace

// ---- DAWInfo ---------------------------------------------------------------

int DAWInfo::getNumberStringIndex(const std::string& name)
{
    // Rows are tried in table order and the first contained fragment decides the index.
    for (const auto& row : kHostNames)
        if (Useful::isContainedInString(std::string_view(name), std::string_view(row.fragment), true))
            return row.index;
    // 0 marks an unrecognised host, which keeps isAllInfoAnalyzed false.
    return 0;
}

// Fails only on a null application; getters that fail leave empty text and -1 numbers, so
// completeness is judged by isAllInfoAnalyzed.
bool DAWInfo::analyzeDAWInfo(cantor::IHostApplicationW* application)
{
    if (!application)
        return false;
    m_name = readText(application, &cantor::IHostApplicationW::getName);
    m_nameIndex = getNumberStringIndex(m_name);
    storeVersionInfoFromString(readText(application, &cantor::IHostApplicationW::getVersion));
    const std::string build = readText(application, &cantor::IHostApplicationW::getBuild);
    // The build number is the first run of digits anywhere in the text, e.g. "Build 412a" gives
    // 412; no digit at all gives -1.
    const auto digit = build.find_first_of("0123456789");
    m_build = digit == std::string::npos ? -1 : leadingNumber(std::string_view(build).substr(digit));
    return true;
}

void DAWInfo::storeVersionInfoFromString(const std::string& text)
{
    // Every part is reset first so a shorter version text cannot leave parts from an earlier call.
    m_major = m_minor = m_bugFix = -1;
    const auto digit = text.find_first_of("0123456789");
    // The kept text starts at the first digit, e.g. "Version 7.5.2 beta" is stored as "7.5.2
    // beta".
    m_version = digit == std::string::npos ? std::string{} : text.substr(digit);
    const std::string_view version = m_version;
    const auto firstDot = version.find('.');
    // Without a dot nothing is parsed, so "12" leaves major, minor and bug-fix at -1.
    if (firstDot == std::string_view::npos)
        return;
    m_major = leadingNumber(version.substr(0, firstDot));
    const std::string_view rest = version.substr(firstDot + 1);
    const auto secondDot = rest.find('.');
    // "7.5" names a minor version as plainly as "7.5.0" does.
    m_minor = leadingNumber(rest.substr(0, secondDot));
    // Tracing "7.5.2 beta": major 7, rest "5.2 beta", minor 5, bug-fix from "2 beta" is 2.
    if (secondDot != std::string_view::npos)
        m_bugFix = leadingNumber(rest.substr(secondDot + 1));
}

bool DAWInfo::isAllInfoAnalyzed() const
{
    // A version named by major and minor only is complete: its bug-fix
    // level counts as 0.
    return m_nameIndex != 0 && m_major >= 0 && m_minor >= 0 && m_build >= 0;
}

// The host's missing bug-fix level (-1) compares as 0. Example: host 7.5.2 against (7, 5, 3)
// matches on major and minor, then 2 < 3 gives -1.
int DAWInfo::compareVersion(int major, int minor, int bugFix) const
{
    const int mine[] = {m_major, m_minor, m_bugFix < 0 ? 0 : m_bugFix};
    const int theirs[] = {major, minor, bugFix};
    for (int i = 0; i < 3; ++i) {
        // Against (7, -1, -1) only the major is compared, so a 7.x host gives 0.
        if (theirs[i] < 0)
            return 0;
        if (mine[i] != theirs[i])
            return mine[i] > theirs[i] ? 1 : -1;
    }
    return 0;
}

// ---- MixerMonitor ------------------------------------------------------------

MixerMonitor::~MixerMonitor()
{
    // Removes every registration before the host objects are let go.
    initializeAll();
}

void MixerMonitor::addDependent(cantor::FUnknown* object)
{
    // Does nothing when the host has no update handler, when the object is null or when setData
    // has not yet given a dependent.
    if (auto updates = HostRef<cantor::IUpdateHandler>::service(m_host); updates && object && m_dependent)
        updates->addDependent(object, m_dependent);
}

void MixerMonitor::removeDependent(cantor::FUnknown* object)
{
    if (auto updates = HostRef<cantor::IUpdateHandler>::service(m_host); updates && object && m_dependent)
        updates->removeDependent(object, m_dependent);
}

void MixerMonitor::initializeAll()
{
    // Unregistering comes before the resets below because each remove call needs the object it
    // registered.
    removeDependencyFromTrackSelectionOfSelectedTrack();
    removeDependencyFromTrackSelection();
    removeDependencyFromMixer();
    m_selectedTrackSelection.reset();
    m_selectedTrack = nullptr;
    m_trackSelection.reset();
    m_mixer = nullptr;
}

// Clears the previous mixer state first, so old registrations are removed with the old host.
// Nothing is registered here; the addDependency calls must follow. Returns true only when both the
// mixer and its "selected" value were found.
bool MixerMonitor::setData(cantor::IDependent* dependent, cantor::IHostClasses* host)
{
    initializeAll();
    m_dependent = dependent;
    m_host = host;
    if (auto list = HostRef<cantor::IDeviceList>::service(host))
        m_mixer = list->getDevice("Mixer", 0);
    if (m_mixer)
        m_trackSelection = HostRef<cantor::IValue>::adopt(m_mixer->getValue("selected"));
    return m_mixer && m_trackSelection;
}

void MixerMonitor::update()
{
    // The old selected track's registration is removed before its value is replaced; the new one
    // is not registered until addDependencyToTrackSelectionOfSelectedTrack is called.
    removeDependencyFromTrackSelectionOfSelectedTrack();
    m_selectedTrackSelection.reset();
    // Resolved from the mixer's "selected" index each time, not from any cached value.
    m_selectedTrack = searchSelectedDevice(m_mixer);
    if (m_selectedTrack)
        m_selectedTrackSelection = HostRef<cantor::IValue>::adopt(m_selectedTrack->getValue("selected"));
}

bool MixerMonitor::isMixer(cantor::FUnknown* object) const
{
    // Plain pointer identity against the mixer obtained in setData.
    return m_mixer && object == static_cast<cantor::FUnknown*>(m_mixer);
}

void MixerMonitor::initializeSelectedTrack()
{
    removeDependencyFromTrackSelectionOfSelectedTrack();
    m_selectedTrackSelection.reset();
    m_selectedTrack = nullptr;
}

void MixerMonitor::addDependencyToMixer()
{
    // The flag keeps a second call from registering the same dependent twice.
    if (m_mixer && !m_watchMixer) {
        addDependent(m_mixer);
        m_watchMixer = true;
    }
}
void MixerMonitor::addDependencyToTrackSelection()
{
    if (m_trackSelection && !m_watchSelection) {
        addDependent(m_trackSelection.get());
        m_watchSelection = true;
    }
}
void MixerMonitor::addDependencyToTrackSelectionOfSelectedTrack()
{
    if (m_selectedTrackSelection && !m_watchTrack) {
        addDependent(m_selectedTrackSelection.get());
        m_watchTrack = true;
    }
}
void MixerMonitor::removeDependencyFromMixer()
{
    // Removes only what was registered; the flag is cleared either way.
    if (m_watchMixer)
        removeDependent(m_mixer);
    m_watchMixer = false;
}
void MixerMonitor::removeDependencyFromTrackSelection()
{
    if (m_watchSelection)
        removeDependent(m_trackSelection.get());
    m_watchSelection = false;
}
void MixerMonitor::removeDependencyFromTrackSelectionOfSelectedTrack()
{
    if (m_watchTrack)
        removeDependent(m_selectedTrackSelection.get());
    m_watchTrack = false;
}

// Scans the mixer's sub-devices by pointer identity, so it reports whether a device is still one
// of the mixer's tracks.
bool MixerMonitor::doesTrackExist(IDevice* device) const
{
    if (!m_mixer || !device)
        return false;
    for (int32 i = 0; i < m_mixer->countSubDevices(); ++i)
        if (m_mixer->getSubDevice(i) == device)
            return true;
    return false;
}

// ---- Project tree ------------------------------------------------------------

bool isAutomationSelected(cantor::IAutomation* automation)
{
    // A hidden automation counts as unselected whatever its entries say.
    if (!automation || !automation->isVisible())
        return false;
    // A selected entry counts only when it is an automation track that is active; other selected
    // entries are skipped.
    for (int32 i = 0; i < automation->countEntries(); ++i) {
        cantor::IProjectObject* entry = automation->getEntry(i);
        if (!entry || !entry->isSelected())
            continue;
        if (auto lane = HostRef<cantor::IAutomationTrack>::query(entry); lane && lane->isActive())
            return true;
    }
    return false;
}

namespace {

// The object's track face, borrowed like the object itself.
cantor::ITrack2* trackOf(cantor::IProjectObject* object)
{
    auto track = HostRef<cantor::ITrack2>::query(object);
    return track.get(); // the host keeps the object (and its face) alive
}

// Null is unselected; a track also counts as selected through any selected, active lane of its
// automation.
bool isTrackSelected(cantor::ITrack2* track)
{
    return track && (track->isSelected() || isAutomationSelected(track->getAutomation()));
}

} // namespace

// Depth-first, the object itself before its children. Each descended child's index is pushed
// before recursing and popped on failure, so on success the path runs from the root to the track:
// the first child of the root's third child gives {2, 0}. A root that is itself the selected track
// leaves the path empty.
cantor::ITrack2* searchSelectedTrack(cantor::IProjectObject* object, std::vector<int>& path)
{
    if (!object)
        return nullptr;
    if (cantor::ITrack2* track = trackOf(object); isTrackSelected(track))
        return track;
    for (int32 i = 0; i < object->countChildren(); ++i) {
        cantor::IProjectObject* child = object->getChild(i);
        const char* kind = child ? child->getKind() : nullptr;
        // Null children and children whose kind is missing or not "track" are never searched.
        if (!kind || std::string_view(kind) != "track")
            continue;
        path.push_back(i);
        if (cantor::ITrack2* found = searchSelectedTrack(child, path))
            return found;
        path.pop_back();
    }
    return nullptr;
}

cantor::ITrack2* searchSelectedTrack(cantor::IProject* project, std::vector<int>& path)
{
    // The path is emptied first so it ends holding only the indices of this search.
    path.clear();
    auto root = HostRef<cantor::IProjectObject>::query(project);
    return searchSelectedTrack(root.get(), path);
}

cantor::IProjectObject* traceSubProjectObject(cantor::IProject* project, const std::vector<int>& path)
{
    // An empty path gives null, so a track found at the root itself never passes the idle
    // shortcut.
    if (path.empty())
        return nullptr;
    auto root = HostRef<cantor::IProjectObject>::query(project);
    cantor::IProjectObject* object = root.get();
    for (int index : path) {
        // A null object or an index past the child count stops the walk. A path left stale by
        // changes to the tree can still land on another object, which is why the caller compares
        // the result with its cached track.
        if (!object || index >= object->countChildren())
            return nullptr;
        object = object->getChild(index);
    }
    return object;
}

IDevice* searchSelectedDevice(IDevice* mixer)
{
    if (!mixer)
        return nullptr;
    // The mixer's "selected" value holds the selected channel as an integer index.
    auto selected = HostRef<cantor::IValue>::adopt(mixer->getValue("selected"));
    int32 index = -1;
    // No value, or a value that cannot be read as an integer, gives null.
    if (!selected || selected->getInt(&index) != cantor::kResultOk)
        return nullptr;
    return mixer->getSubDevice(index);
}

// ---- VSelectedNotification ---------------------------------------------------

void VSelectedNotification::initializeSelectedObjects()
{
    // Forgets the selection without any notification.
    m_track = nullptr;
    m_channel = nullptr;
    m_path.clear();
}

bool VSelectedNotification::deactivateSelectedObjects()
{
    bool any = false;
    // Each field is cleared before its callback runs, so the callback already sees the cleared
    // state. The channel is reported before the track, the same order updateSelectedProjectObject
    // uses.
    if (IDevice* channel = std::exchange(m_channel, nullptr)) {
        notifySelectedDeviceDeactivated(channel);
        any = true;
    }
    if (cantor::ITrack2* track = std::exchange(m_track, nullptr)) {
        notifySelectedTrackDeactivated(track);
        any = true;
    }
    m_path.clear();
    return any;
}

bool VSelectedNotification::updateSelectedProjectObject()
{
    if (!m_host)
        return false;
    auto info = HostRef<cantor::IProjectInformation>::service(m_host);
    cantor::IProject* project = info ? info->getActiveProject() : nullptr;
    // With an information service but no active project the current selection is kept untouched.
    // Without the service both new objects stay null, and the current ones are deactivated below.
    if (info && !project)
        return false;
    cantor::ITrack2* newTrack = nullptr;
    IDevice* newChannel = nullptr;
    // The channel selected in the mixer, or null when there is no mixer.
    auto mixerChannel = [&] {
        auto list = HostRef<cantor::IDeviceList>::service(m_host);
        return searchSelectedDevice(list ? list->getDevice("Mixer", 0) : nullptr);
    };
    std::vector<int> path;
    // When the project reports the mixer as selected only a channel is chosen, so any current
    // track is deactivated.
    if (project && project->isMixerSelected()) {
        newChannel = mixerChannel();
    } else if (project) {
        newTrack = searchSelectedTrack(project, path);
        // A selected track brings its own channel device; with no track the mixer's selection
        // supplies the channel.
        newChannel = newTrack ? newTrack->getChannelDevice() : mixerChannel();
    }
    bool notified = false;
    // All deactivations, channel then track, happen before any activation, so the derived class
    // never holds an old and a new object at once.
    if (m_channel && m_channel != newChannel) {
        notifySelectedDeviceDeactivated(std::exchange(m_channel, nullptr));
        notified = true;
    }
    if (m_track && m_track != newTrack) {
        notifySelectedTrackDeactivated(std::exchange(m_track, nullptr));
        notified = true;
    }
    // A path is kept only together with a track.
    m_path = newTrack ? path : std::vector<int>{};
    // An unchanged track or channel sends no notification; the result is true only when some
    // callback ran.
    if (newTrack && newTrack != m_track) {
        m_track = newTrack;
        notifySelectedTrackActivated(newTrack);
        notified = true;
    }
    if (newChannel && newChannel != m_channel) {
        m_channel = newChannel;
        notifySelectedDeviceActivated(newChannel);
        notified = true;
    }
    return notified;
}

void VSelectedNotification::checkSelectChangeOnIdle()
{
    if (!m_host)
        return;
    // Shortcut: if the stored path still leads to the cached track and it is still selected, the
    // full search is skipped. A channel change is not looked at on this path; it is found only
    // when the track check fails or through update().
    if (m_track) {
        auto info = HostRef<cantor::IProjectInformation>::service(m_host);
        cantor::IProject* project = info ? info->getActiveProject() : nullptr;
        cantor::ITrack2* traced = trackOf(traceSubProjectObject(project, m_path));
        if (traced == m_track && isTrackSelected(traced))
            return;
    }
    updateSelectedProjectObject();
}

void VSelectedNotification::update(cantor::FUnknown* object, int32 message)
{
    // Only change messages about a real object are handled.
    if (message != cantor::IDependent::kChanged || !object || !m_host)
        return;
    auto list = HostRef<cantor::IDeviceList>::service(m_host);
    // The mixer is fetched from the host again here instead of being cached.
    IDevice* mixer = list ? list->getDevice("Mixer", 0) : nullptr;
    if (!mixer)
        return;
    // A change on the mixer itself, or on the value its "selected" query returns now, reruns the
    // full selection update; every other object is ignored.
    if (object == static_cast<cantor::FUnknown*>(mixer)) {
        updateSelectedProjectObject();
        return;
    }
    auto selected = HostRef<cantor::IValue>::adopt(mixer->getValue("selected"));
    if (selected && object == static_cast<cantor::FUnknown*>(selected.get()))
        updateSelectedProjectObject();
}

} // namespace zeno::ext
