// Device detection: which host ports make a keyboard's port pair, how several
// keyboards are paired, and what the detector installs and answers.

#include "HostDoubles.h"
#include "extension/DeviceSetupManager.h"
#include "extension/ModuleGlobals.h"
#include "extension/ZenoClassIDs.h"
#include "extension/Zeno_Detect.h"

#include <gtest/gtest.h>

using namespace zeno::ext;
using namespace zeno::ext::test;

namespace {

// One fake port to create: its type ("midi" or "audio"), its group ("system" or another), whether
// it is an input, and the name it is listed under.
struct PortSpec {
    const char* type;
    const char* group;
    bool input;
    const char* name;
};

// Points the fake host at the fake port registry and device list and publishes it through
// gpHostClasses, which is where the detector and DeviceSetupManager find the host's services.
class Detection : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.ports = &registry;
        host.devices = &devices;
        gpHostClasses = &host;
        // Each test starts from "not installed"; a successful detection sets this flag and other
        // paths read it.
        g_isRemoteInstalled = false;
    }
    void TearDown() override
    {
        // Cleared so no later test reaches this fixture's host after it is destroyed.
        gpHostClasses = nullptr;
        g_isRemoteInstalled = false;
        // Every service reference taken was given back.
        EXPECT_EQ(registry.refs.load(), 1u);
        EXPECT_EQ(devices.refs.load(), 1u);
    }
    // owned keeps each FakePort alive, and registry lists the same pointers in the same order, so
    // owned[i] is the i-th spec given; tests rely on this to check which ports a device was
    // connected to.
    void addPorts(const std::vector<PortSpec>& specs)
    {
        for (const auto& p : specs) {
            owned.push_back(std::make_unique<FakePort>(p.type, p.group, p.input, u16(p.name)));
            registry.ports.push_back(owned.back().get());
        }
    }
    // Creates a detector, queries its IDetector face and runs detect(). A result of 0 means a
    // device was installed or one already existed, and 1 means nothing was installed. The final
    // release must return 0: the query added exactly one reference, and no other reference to the
    // object was kept.
    int detect()
    {
        plugabi::FUnknown* object = Zeno_Detect::createInstance(nullptr);
        void* face = nullptr;
        EXPECT_EQ(object->queryInterface(cantor::IDetector::iid.data(), &face), plugabi::kResultOk);
        auto* detector = static_cast<cantor::IDetector*>(face);
        const int result = detector->detect();
        detector->release();
        EXPECT_EQ(object->release(), 0u);
        return result;
    }
    int initializeDetector()
    {
        plugabi::FUnknown* object = Zeno_Detect::createInstance(nullptr);
        // The FUnknown pointer is used directly as IPluginBase; the faces test below checks that
        // querying IPluginBase returns this same pointer.
        const int result = static_cast<plugabi::IPluginBase*>(object)->initialize(nullptr);
        object->release();
        return result;
    }

    FakeHost host;
    FakePortRegistry registry;
    FakeDeviceList devices;
    std::vector<std::unique_ptr<FakePort>> owned;
};

} // namespace

TEST_F(Detection, PortNamesThatMakeAPortPair)
{
    struct Case {
        const char* what;
        std::vector<PortSpec> ports;
        int result;
    };
    // A pair needs a MIDI type, the system group, a name that matches ignoring case with Port2 and
    // possibly trailing characters, and an input and an output whose names are identical including
    // case. Any one of these missing gives 1.
    const std::vector<Case> cases = {
        {"the series name on Port2",
         {{"midi", "system", true, "Velmor Zeno Series Port2"}, {"midi", "system", false, "Velmor Zeno Series Port2"}},
         0},
        {"the model name followed by more characters",
         {{"midi", "system", true, "Velmor ZenoA/ZenoB Port2 (USB)"},
          {"midi", "system", false, "Velmor ZenoA/ZenoB Port2 (USB)"}},
         0},
        {"letter case does not matter",
         {{"midi", "system", true, "velmor zeno SERIES port2"}, {"midi", "system", false, "velmor zeno SERIES port2"}},
         0},
        {"Port1 is not the remote port",
         {{"midi", "system", true, "Velmor Zeno Series Port1"}, {"midi", "system", false, "Velmor Zeno Series Port1"}},
         1},
        {"an input without an output", {{"midi", "system", true, "Velmor Zeno Series Port2"}}, 1},
        {"input and output names differ in case",
         {{"midi", "system", true, "Velmor Zeno Series Port2"}, {"midi", "system", false, "VELMOR Zeno Series Port2"}},
         1},
        {"audio ports are not MIDI ports",
         {{"audio", "system", true, "Velmor Zeno Series Port2"}, {"audio", "system", false, "Velmor Zeno Series Port2"}},
         1},
        {"ports outside the system group",
         {{"midi", "virtual", true, "Velmor Zeno Series Port2"}, {"midi", "virtual", false, "Velmor Zeno Series Port2"}},
         1},
        {"no ports at all", {}, 1},
    };
    // The fixture is shared by every case in this loop, so ports, devices and the flag are reset;
    // a device left by an earlier case would take the existing-device path instead.
    for (const auto& c : cases) {
        registry.ports.clear();
        owned.clear();
        devices.devices.clear();
        devices.created.clear();
        g_isRemoteInstalled = false;
        addPorts(c.ports);
        EXPECT_EQ(detect(), c.result) << c.what;
        // The flag is set exactly when detection returns 0, and exactly one device is added.
        EXPECT_EQ(g_isRemoteInstalled.load(), c.result == 0) << c.what;
        EXPECT_EQ(devices.devices.size(), c.result == 0 ? 1u : 0u) << c.what;
    }
}

TEST_F(Detection, InstallsOneDeviceConnectedToInputThenOutput)
{
    // The non-matching output comes first, and the matching output is listed before its input. The
    // device is still connected input first and then output: owned[2], then owned[1].
    addPorts({{"midi", "system", false, "Other Port2"},
              {"midi", "system", false, "Velmor Zeno Series Port2"},
              {"midi", "system", true, "Velmor Zeno Series Port2"}});
    EXPECT_EQ(detect(), 0);
    ASSERT_EQ(devices.created.size(), 1u);
    EXPECT_EQ(devices.created[0].index, 0);
    EXPECT_EQ(devices.created[0].flags, 1);
    ASSERT_EQ(devices.devices.size(), 1u);
    EXPECT_EQ(devices.devices[0]->connected, (std::vector<cantor::IPort*>{owned[2].get(), owned[1].get()}));
    EXPECT_EQ(devices.devices[0]->refs.load(), 1u); // connector released
}

TEST_F(Detection, TwoKeyboardsWithTheSameNamesArePairedEachWithItsOwnPorts)
{
    // Two inputs and two outputs with one name are paired in list order: the first input with the
    // first output and the second with the second. Each pair gets its own creation index.
    addPorts({{"midi", "system", true, "Velmor Zeno Series Port2"},
              {"midi", "system", true, "Velmor Zeno Series Port2"},
              {"midi", "system", false, "Velmor Zeno Series Port2"},
              {"midi", "system", false, "Velmor Zeno Series Port2"}});
    EXPECT_EQ(detect(), 0);
    ASSERT_EQ(devices.devices.size(), 2u);
    EXPECT_EQ(devices.created[0].index, 0);
    EXPECT_EQ(devices.created[1].index, 1);
    EXPECT_EQ(devices.devices[0]->connected, (std::vector<cantor::IPort*>{owned[0].get(), owned[2].get()}));
    EXPECT_EQ(devices.devices[1]->connected, (std::vector<cantor::IPort*>{owned[1].get(), owned[3].get()}));
}

TEST_F(Detection, AnExistingDeviceMeansNothingIsInstalled)
{
    // A device already listed under the model name is taken as installed. detect() returns 0 and
    // marks the flag without creating anything.
    devices.devices.push_back(std::make_unique<FakeDevice>("Velmor ZenoA/ZenoB", true));
    addPorts({{"midi", "system", true, "Velmor Zeno Series Port2"}, {"midi", "system", false, "Velmor Zeno Series Port2"}});
    EXPECT_EQ(detect(), 0);
    EXPECT_TRUE(devices.created.empty());
    EXPECT_TRUE(g_isRemoteInstalled.load());
}

TEST_F(Detection, InitializeRefusesAfterSuccessAndWithoutHostClasses)
{
    // The first initialize succeeds. After a successful detection sets the flag it is refused, and
    // with the flag cleared but no host classes it is refused too.
    EXPECT_EQ(initializeDetector(), plugabi::kResultOk);
    addPorts({{"midi", "system", true, "Velmor Zeno Series Port2"}, {"midi", "system", false, "Velmor Zeno Series Port2"}});
    ASSERT_EQ(detect(), 0);
    EXPECT_EQ(initializeDetector(), plugabi::kResultFalse);

    g_isRemoteInstalled = false;
    gpHostClasses = nullptr;
    EXPECT_EQ(initializeDetector(), plugabi::kResultFalse);
}

TEST_F(Detection, ADeviceThatCannotBeCreatedOrConnectedIsSkipped)
{
    addPorts({{"midi", "system", true, "Velmor Zeno Series Port2"},
              {"midi", "system", true, "Velmor Zeno Series Port2"},
              {"midi", "system", false, "Velmor Zeno Series Port2"},
              {"midi", "system", false, "Velmor Zeno Series Port2"}});
    // Only the device at index 0 fails, so the first pair is skipped and the second pair
    // (owned[1], owned[3]) is still installed.
    devices.failIndexes[0] = true;
    EXPECT_EQ(detect(), 0);
    ASSERT_EQ(devices.devices.size(), 1u);
    EXPECT_EQ(devices.devices[0]->connected, (std::vector<cantor::IPort*>{owned[1].get(), owned[3].get()}));

    // No connector anywhere: nothing is installed, and a later run may try again.
    devices.devices.clear();
    devices.failIndexes.clear();
    devices.withoutConnector = true;
    // Cleared so that what is checked after the run reflects this run alone.
    g_isRemoteInstalled = false;
    EXPECT_EQ(detect(), 1);
    EXPECT_FALSE(g_isRemoteInstalled.load());
}

TEST_F(Detection, MissingServicesGiveTheirNotFoundValues)
{
    addPorts({{"midi", "system", true, "Velmor Zeno Series Port2"}, {"midi", "system", false, "Velmor Zeno Series Port2"}});
    DeviceSetupManager manager(&host);
    // Ports must be found first; after that, a null class ID gives 2, a missing device list gives
    // -1, and an empty pattern list or a missing port registry makes the search fail.
    ASSERT_TRUE(manager.searchMIDIPorts({{"Velmor Zeno Series", 2}}, false));
    EXPECT_EQ(manager.installRemoteDevice(nullptr), 2);
    host.devices = nullptr;
    EXPECT_EQ(manager.installRemoteDevice(kZenoHWRemoteClassID.data()), -1);
    EXPECT_FALSE(manager.isRemoteDeviceInstalled("Velmor ZenoA/ZenoB"));
    EXPECT_FALSE(manager.searchMIDIPorts({}, false));
    host.ports = nullptr;
    EXPECT_FALSE(manager.searchMIDIPorts({{"Velmor Zeno Series", 2}}, false));

    DeviceSetupManager noHost(nullptr);
    EXPECT_EQ(noHost.installRemoteDevice(kZenoHWRemoteClassID.data()), 2);
    EXPECT_FALSE(noHost.searchMIDIPorts({{"Velmor Zeno Series", 2}}, false));
    // The services are put back so the fixture's host matches its fakes again.
    host.devices = &devices;
    host.ports = &registry;
}

TEST_F(Detection, ExactComparisonWantsTheWholeName)
{
    const std::vector<PortNamePattern> patterns{{"Velmor Zeno Series", 2}};
    // With exact set, the whole name must be the pattern plus "Port2", ignoring case. A trailing "
    // (USB)" fails the exact test but passes the other one.
    EXPECT_TRUE(DeviceSetupManager::comparePortName("VELMOR ZENO SERIES PORT2", patterns, true));
    EXPECT_FALSE(DeviceSetupManager::comparePortName("Velmor Zeno Series Port2 (USB)", patterns, true));
    EXPECT_TRUE(DeviceSetupManager::comparePortName("Velmor Zeno Series Port2 (USB)", patterns, false));
}

TEST_F(Detection, UninstallKeepsTheFirstDeviceOnlyWhenAskedTo)
{
    // Three devices share the name. Keeping the first must leave that very object, not just any
    // one of them.
    for (int i = 0; i < 3; ++i)
        devices.devices.push_back(std::make_unique<FakeDevice>("Velmor ZenoA/ZenoB", true));
    auto* first = devices.devices[0].get();
    DeviceSetupManager manager(&host);
    manager.uninstallRemoteDevices("Velmor ZenoA/ZenoB", true);
    ASSERT_EQ(devices.devices.size(), 1u);
    EXPECT_EQ(devices.devices[0].get(), first);
    manager.uninstallRemoteDevices("Velmor ZenoA/ZenoB", false);
    EXPECT_TRUE(devices.devices.empty());
}

TEST_F(Detection, DisplayNamesAreRewrittenByPortKind)
{
    // A MIDI system port, an audio system port, and a MIDI port in another group.
    addPorts({{"midi", "system", true, "Velmor Zeno Series Port2"},
              {"audio", "system", false, "Velmor Zeno Series Out"},
              {"midi", "other", false, "Velmor Zeno Series Port2"}});
    DeviceSetupManager manager(&host);
    // With the MIDI kind, only the MIDI port in the system group is renamed. The matched prefix is
    // replaced and the rest of the name is kept, so "Velmor Zeno Series Port2" becomes "Zeno
    // Port2". Both renames the audio system port as well.
    manager.replaceDisplayPortName(u"Velmor Zeno Series", u"Zeno", PortKind::MIDI);
    EXPECT_EQ(owned[0]->display, u"Zeno Port2");
    EXPECT_EQ(owned[1]->display, u"Velmor Zeno Series Out");
    EXPECT_EQ(owned[2]->display, u"Velmor Zeno Series Port2");
    manager.replaceDisplayPortName(u"Velmor Zeno Series", u"Zeno", PortKind::Both);
    EXPECT_EQ(owned[1]->display, u"Zeno Out");
}

// No fixture and no host are needed. The object answers IPluginBase with itself and refuses
// IPluginFactory, and on refusal face is set to null.
TEST(DetectorFaces, AnswersItsFacesAndFillsTheTypeInfo)
{
    plugabi::FUnknown* object = Zeno_Detect::createInstance(nullptr);
    void* face = nullptr;
    EXPECT_EQ(object->queryInterface(plugabi::kIPluginBaseIID.data(), &face), plugabi::kResultOk);
    EXPECT_EQ(face, static_cast<void*>(object));
    static_cast<plugabi::FUnknown*>(face)->release();
    EXPECT_EQ(object->queryInterface(plugabi::kIPluginFactoryIID.data(), &face), plugabi::kNoInterface);
    EXPECT_EQ(face, nullptr);

    ASSERT_EQ(object->queryInterface(cantor::IDetector::iid.data(), &face), plugabi::kResultOk);
    auto* detector = static_cast<cantor::IDetector*>(face);
    cantor::DetectorInfo info;
    // Every byte starts as 'x', so any field the call does not write keeps its 'x' bytes. Ending
    // name at byte 127 makes it a readable 127-character string.
    std::memset(&info, 'x', sizeof info);
    info.name[127] = 0;
    EXPECT_EQ(detector->getDeviceTypeInfo(&info), plugabi::kResultOk);
    EXPECT_STREQ(info.deviceType, "Remote Devices");
    EXPECT_STREQ(info.detectionType, "Plug and Play");
    EXPECT_EQ(std::string(info.name), std::string(127, 'x')); // second field untouched
    // Still 1 here because the reference from createInstance has not yet been released.
    EXPECT_EQ(detector->release(), 1u);
    EXPECT_EQ(object->release(), 0u);
}
