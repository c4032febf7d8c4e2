// Where the extension finds a channel's parameters in the host's device tree,
// and how it reads the host's name and version.
#include <gtest/gtest.h>

#include "extension/ParameterFinder.h"
#include "extension/SelectedNotification.h"
#include "extension/ZenoUseful.h"
#include "hostemu/HostProject.h"

namespace {

using namespace hostemu;
namespace PF = zeno::ext::ParameterFinder;
using zeno::ext::DAWInfo;

// Two tracks: track 1 is the instrument track whose first quick control is bound to tag 0x4212,
// and track 2 is a MIDI track with no parameters of its own.
const char* const kProject = R"({
  "tracks": [
    {"name": "Lead", "type": "instrument", "instrument": "Kestrel Aria",
     "parameters": [
       {"tag": "0x4212", "name": "Resonance", "group": "Filter", "min": 0, "max": 1, "value": 0.3},
       {"tag": "0x4213", "name": "Env Amount", "group": "Filter/Envelope", "min": -1, "max": 1, "value": 0.25}],
     "quickControls": ["0x4212", null, null, null, null, null, null, null]},
    {"name": "Sequence", "type": "midi"}
  ]})";

class Lookup : public ::testing::Test {
protected:
    // Builds the model from the project text; a parse failure stops the test and shows the
    // parser's message.
    void SetUp() override
    {
        ProjectDescription description;
        std::string error;
        ASSERT_TRUE(parseProject(kProject, description, error)) << error;
        m_model = std::make_unique<ProjectModel>(description, m_updates.get());
    }
    IDevice* channel(int track) const { return m_model->track(track)->channel(); }
    // Instrument parameters are looked up by their tag text, such as "0x4213", not by their
    // display name.
    IValue* named(int track, const std::string& name) const { return m_model->findValue(track, name); }

    // Declared before the model, so it is built first and destroyed after the model that is given
    // its pointer.
    Owned<UpdateHandler> m_updates{new UpdateHandler};
    std::unique_ptr<ProjectModel> m_model;
};

TEST_F(Lookup, TrackSearchTypesFindTheChannelsValues)
{
    struct Case {
        int track;
        int32 type;
        const char* value; // the host's value of that name, or null for none
        const char* name;  // the record's name, when it is the value's own
    };
    // Types 4 and 11 reach the first and last quick control, and type 12 reaches the first
    // quick-control destination; for these the reported name is the value's own. Types 4119, 4128
    // and 4138 reach EQ band values, while type 21 finds nothing. On the MIDI track, only volume
    // and pan exist.
    const Case cases[] = {
        {1, PF::kVolume, "volume", nullptr},
        {1, PF::kPan, "pan", nullptr},
        {1, PF::kPanX2, nullptr, nullptr},
        {1, 4, "QuickControl1", "QuickControl1"},
        {1, 11, "QuickControl8", "QuickControl8"},
        {1, 12, "QDestination1", "QDestination1"},
        {1, PF::kName, "name", nullptr},
        {1, 4119, "band1:on", nullptr},
        {1, 4128, "band2:gain", nullptr},
        {1, 4138, "band4:q", nullptr},
        {1, 21, nullptr, nullptr},
        {2, PF::kVolume, "volume", nullptr},
        {2, PF::kPan, "pan", nullptr},       // a MIDI track's own "pan"
        {2, PF::kPanX2, nullptr, nullptr},   // nothing of the panner there
        {2, PF::kStereoPanType, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        std::u16string name;
        auto found = PF::getTrackParameter(channel(c.track), c.type, &name);
        IValue* expected = c.value ? named(c.track, c.value) : nullptr;
        // Comparing raw pointers checks that the finder returns the model's own value object.
        EXPECT_EQ(found.get(), expected) << "track " << c.track << " type " << c.type;
        if (c.name) {
            EXPECT_EQ(zeno::ext::Useful::getCString(name), c.name) << "type " << c.type;
        }
    }
    // A null channel gives an empty result.
    EXPECT_FALSE(PF::getTrackParameter(nullptr, PF::kVolume));
}

TEST_F(Lookup, InstrumentTagsAreFoundInNestedGroupsWithTheirNames)
{
    // The instrument is reached by a path from the channel; the MIDI track has no instrument, so
    // the same path gives null there.
    IDevice* instrument = PF::getDeviceObject(nullptr, channel(1), PF::kPathInstrument);
    ASSERT_NE(instrument, nullptr);
    std::u16string name;
    // 0x4213 sits in the nested group "Filter/Envelope", so the search must descend into
    // sub-groups; it also gives back the display name.
    auto nested = PF::getParameter(instrument, 0x4213, &name);
    EXPECT_EQ(nested.get(), named(1, "0x4213"));
    EXPECT_EQ(name, u"Env Amount");
    EXPECT_FALSE(PF::getParameter(instrument, 0x9999));
    // Starting from the channel rather than from the instrument, getVSTiParameter finds the same
    // value.
    EXPECT_EQ(PF::getVSTiParameter(channel(1), 0x4212).get(), named(1, "0x4212"));
    EXPECT_EQ(PF::getDeviceObject(nullptr, channel(2), PF::kPathInstrument), nullptr);
}

TEST(LookupPaths, BlankSegmentsAmbiguityAndDepthFirstOrder)
{
    Owned<UpdateHandler> updates{new UpdateHandler};
    Owned<EmuDevice> channel{new EmuDevice("Synth", u"Lead", updates.get())};
    EmuDevice* slot = channel->addSubDevice(new EmuDevice("Slot", u"Slot", updates.get()));
    EmuDevice* first = slot->addSubDevice(new EmuDevice("", u"One", updates.get()));
    // The leading backslash is accepted, and %BLANK% matches the sub-device whose class name is
    // empty.
    EXPECT_EQ(PF::getDeviceObject(nullptr, channel.get(), "\\Slot\\%BLANK%"), first);
    slot->addSubDevice(new EmuDevice("", u"Two", updates.get()));
    // A single-result search refuses an ambiguous path rather than choosing a match, while
    // getDeviceObjects collects every match.
    EXPECT_EQ(PF::getDeviceObject(nullptr, channel.get(), "Slot\\%BLANK%"), nullptr) << "two match";
    std::vector<IDevice*> both;
    PF::getDeviceObjects(nullptr, channel.get(), "Slot\\%BLANK%", both);
    EXPECT_EQ(both.size(), 2u);
    // The doubled backslash leaves an empty segment between the two, and that segment matches
    // nothing.
    EXPECT_EQ(PF::getDeviceObject(nullptr, channel.get(), "Slot\\\\%BLANK%"), nullptr) << "empty segment";

    // The tag in the outer sub-device is met before the one below it.
    EmuDevice* outer = first->addSubDevice(new EmuDevice("0", u"Outer", updates.get()));
    // The inner value is added before the outer one, so insertion order cannot explain which one
    // is found.
    EmuDevice* inner = outer->addSubDevice(new EmuDevice("1", u"Inner", updates.get()));
    EmuValue::Shape shape;
    shape.tag = 5;
    shape.name = "deep";
    inner->addValue(shape);
    shape.name = "shallow";
    EmuValue* shallow = outer->addValue(shape);
    EXPECT_EQ(PF::getParameter(first, 5).get(), static_cast<IValue*>(shallow));
    channel->destroy();
}

// A version needs at least two numbers, and text before or after them is skipped. A missing
// bug-fix part reads as -1, and a lone number or no number gives -1 for all three parts.
TEST(HostInfo, VersionTextsAndNames)
{
    struct Case {
        const char* text;
        int major, minor, bugFix;
    };
    const Case cases[] = {
        {"Version 8.0.35", 8, 0, 35},
        {"7.5", 7, 5, -1},
        {"12.1.4 build", 12, 1, 4},
        {"12", -1, -1, -1},
        {"none", -1, -1, -1},
    };
    for (const Case& c : cases) {
        DAWInfo info;
        info.storeVersionInfoFromString(c.text);
        EXPECT_EQ(info.major(), c.major) << c.text;
        EXPECT_EQ(info.minor(), c.minor) << c.text;
        EXPECT_EQ(info.bugFix(), c.bugFix) << c.text;
    }
    DAWInfo host;
    host.storeVersionInfoFromString("6.5.3");
    // compareVersion returns -1, 0 or 1 when the stored version is older, equal or newer. A
    // bug-fix argument of -1 ignores the stored bug-fix level, so 6.5.3 equals 6.5.
    EXPECT_EQ(host.compareVersion(6, 5, -1), 0);
    EXPECT_EQ(host.compareVersion(7, 0, 0), -1);
    host.storeVersionInfoFromString("6.0.1");
    EXPECT_EQ(host.compareVersion(6, 5, -1), -1);
    host.storeVersionInfoFromString("7.0.0");
    EXPECT_EQ(host.compareVersion(6, 5, -1), 1);
    host.storeVersionInfoFromString("7.5");
    EXPECT_EQ(host.compareVersion(7, 5, -1), 0);
    EXPECT_EQ(host.compareVersion(7, 5, 0), 0) << "no bug-fix level is level 0";

    // Maps a host product name to an index. Case is ignored, as the lower-case name shows, and an
    // unknown name gives 0.
    EXPECT_EQ(DAWInfo::getNumberStringIndex("Cantor Starter 12"), 1);
    EXPECT_EQ(DAWInfo::getNumberStringIndex("cantor studio"), 4);
    EXPECT_EQ(DAWInfo::getNumberStringIndex("Cantor"), 5);
    EXPECT_EQ(DAWInfo::getNumberStringIndex("Solvang"), 6);
    EXPECT_EQ(DAWInfo::getNumberStringIndex("Other"), 0);
}

} // namespace
