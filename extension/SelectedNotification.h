#pragma once
// Follows what the user selects in the host: the project track (through the
// project tree, automation lanes included) and the mixer channel. The core
// derives from VSelectedNotification and hears every change as a pair of
// deactivated / activated notifications. DAWInfo reads the host's name and
// version for the core's host check.

#include "extension/host/Host.h"

#include <string>
#include <vector>

namespace zeno::ext {

class DAWInfo {
public:
    bool analyzeDAWInfo(cantor::IHostApplicationW* application);
    void storeVersionInfoFromString(const std::string& text);
    // 0 when no fragment of the host name table is contained (ignoring case).
    static int getNumberStringIndex(const std::string& name);
    bool isAllInfoAnalyzed() const;
    // 1 host higher, 0 equal, -1 lower; a negative argument ends the
    // comparison at its level.
    int compareVersion(int major, int minor, int bugFix) const;

    const std::string& hostName() const { return m_name; }
    const std::string& versionText() const { return m_version; }
    int nameIndex() const { return m_nameIndex; }
    int major() const { return m_major; }
    int minor() const { return m_minor; }
    int bugFix() const { return m_bugFix; }
    int build() const { return m_build; }

private:
    std::string m_name;
    std::string m_version;
    int m_nameIndex = 0;
    int m_major = -1;
    int m_minor = -1;
    int m_bugFix = -1;
    int m_build = -1;
};

// The host's "Mixer" and its selection values, watched for the core.
class MixerMonitor {
public:
    ~MixerMonitor();
    void initializeAll();
    bool setData(cantor::IDependent* dependent, cantor::IHostClasses* host);
    void update();
    cantor::IDevice* getMixer() const { return m_mixer; }
    bool isMixer(cantor::FUnknown* object) const;
    bool isMixerValid() const { return m_mixer != nullptr; }
    cantor::IDevice* getSelectedTrack() const { return m_selectedTrack; }
    cantor::IValue* getTrackSelection() const { return m_trackSelection.get(); }
    cantor::IValue* getSelectionOfSelectedTrack() const { return m_selectedTrackSelection.get(); }
    void initializeSelectedTrack();
    void addDependencyToMixer();
    void addDependencyToTrackSelection();
    void addDependencyToTrackSelectionOfSelectedTrack();
    void removeDependencyFromMixer();
    void removeDependencyFromTrackSelection();
    void removeDependencyFromTrackSelectionOfSelectedTrack();
    bool doesTrackExist(cantor::IDevice* device) const;

private:
    void addDependent(cantor::FUnknown* object);
    void removeDependent(cantor::FUnknown* object);

    cantor::IHostClasses* m_host = nullptr;
    cantor::IDependent* m_dependent = nullptr;
    cantor::IDevice* m_mixer = nullptr;
    cantor::HostRef<cantor::IValue> m_trackSelection;
    cantor::IDevice* m_selectedTrack = nullptr;
    cantor::HostRef<cantor::IValue> m_selectedTrackSelection;
    bool m_watchMixer = false, m_watchSelection = false, m_watchTrack = false;
};

bool isAutomationSelected(cantor::IAutomation* automation);
cantor::ITrack2* searchSelectedTrack(cantor::IProjectObject* object, std::vector<int>& path);
cantor::ITrack2* searchSelectedTrack(cantor::IProject* project, std::vector<int>& path);
cantor::IProjectObject* traceSubProjectObject(cantor::IProject* project, const std::vector<int>& path);
cantor::IDevice* searchSelectedDevice(cantor::IDevice* mixer);

class VSelectedNotification {
public:
    virtual ~VSelectedNotification() = default;

    void setHost(cantor::IHostClasses* host) { m_host = host; }
    void initializeSelectedObjects();
    bool deactivateSelectedObjects();
    void checkSelectChangeOnIdle();
    bool updateSelectedProjectObject();
    void update(cantor::FUnknown* object, cantor::int32 message);

    cantor::ITrack2* selectedTrackObject() const { return m_track; }
    cantor::IDevice* selectedChannelObject() const { return m_channel; }

protected:
    virtual void notifySelectedDeviceDeactivated(cantor::IDevice* device) = 0;
    virtual void notifySelectedTrackDeactivated(cantor::ITrack2* track) = 0;
    virtual void notifySelectedTrackActivated(cantor::ITrack2* track) = 0;
    virtual void notifySelectedDeviceActivated(cantor::IDevice* device) = 0;

private:
    cantor::IHostClasses* m_host = nullptr;
    // Borrowed: the host reports their end; the track is the query's face
    // (its reference given back at once).
    cantor::ITrack2* m_track = nullptr;
    cantor::IDevice* m_channel = nullptr;
    std::vector<int> m_path;
};

} // namespace zeno::ext
