// The helpers over the host's interfaces: what they obtain from the host is
// given back, and a missing host or service is answered quietly.
#include <gtest/gtest.h>

#include "extension/ZenoHostUseful.h"
#include "tests/extension/LogicHostDouble.h"

using namespace zeno::ext;
using namespace logictest;

namespace {

// Reports only its class name; every other query answers empty, zero or false, so a helper that
// classifies a device has nothing but that name to go by.
class Device final : public Counted<IDevice> {
public:
    // Only the pointer is stored, so the string must outlive the device; the tests pass literals.
    explicit Device(const char* className) : m_className(className) {}
    FIDString getClassName() override { return m_className; }
    tresult getDisplayName(char16*, int32) override { return kResultFalse; }
    IValue* getValue(FIDString) override { return nullptr; }
    tresult getValueDisplayName(int32, char16*, int32) override { return kResultFalse; }
    int32 countSubDevices() override { return 0; }
    IDevice* getSubDevice(int32) override { return nullptr; }
    int32 countValues() override { return 0; }
    IValue* getValueByIndex(int32) override { return nullptr; }
    IValue* getValueByTag(int32) override { return nullptr; }

private:
    const char* m_className;
};

// Its owner is whatever pointer it was built with, so a test can give it a device, or null to act
// as a value that has none.
class Value final : public Counted<IValue2> {
public:
    explicit Value(FUnknown* owner) : m_owner(owner) {}
    int32 getTag() override { return 7; }
    tresult getInt(int32*) override { return kResultFalse; }
    tresult getIntMin(int32*) override { return kResultFalse; }
    tresult getIntMax(int32*) override { return kResultFalse; }
    // Writes the text and its terminating zero only if capacity has room for both. The text is 5
    // UTF-16 units, so capacity 6 is the least that succeeds, and 5 returns kResultFalse with
    // nothing written.
    tresult getDisplayText(char16* text, int32 capacity) override
    {
        const std::u16string shown = u"-\u221E dB";
        if (capacity < static_cast<int32>(shown.size()) + 1)
            return kResultFalse;
        std::copy(shown.begin(), shown.end(), text);
        text[shown.size()] = 0;
        return kResultOk;
    }
    tresult getFloat(double*) override { return kResultFalse; }
    tresult setFloat(double, int32) override { return kResultFalse; }
    tresult getFloatMin(double*) override { return kResultFalse; }
    tresult getFloatMax(double*) override { return kResultFalse; }
    tresult getFloatDefault(double*) override { return kResultFalse; }
    tresult getNormalized(double*) override { return kResultFalse; }
    tresult setNormalized(double, int32) override { return kResultFalse; }
    tresult touch(TBool) override { return kResultOk; }
    FUnknown* getOwner() override { return m_owner; }

private:
    FUnknown* m_owner;
};

} // namespace

// The translator maps English keys to translated text, so turning "Aus" back into "Off" needs a
// reverse lookup. The parameter-name case also shows a space put between "EQ" and the band digit,
// and the translated word ending as "Q".
TEST(HostUseful, ConversionsObtainAndReleaseTheTranslator)
{
    zeno::ManualClock clock;
    Host host(clock);
    host.translator.language = "de";
    host.translator.words = {{u"Off", u"Aus"}, {u"Quality", u"Qualit\u00E4t"}, {u"Volume", u"Lautst\u00E4rke"}};

    std::u16string value = u"Aus";
    StrConv::ConvertValueStringToEnglish(&host, value);
    EXPECT_EQ(value, u"Off");
    std::u16string name = u"EQ - EQ2 Qualit\u00E4t";
    StrConv::ConvertQCParamNameToEnglish(&host, name);
    EXPECT_EQ(name, u"EQ - EQ 2 Q");
    name = u"Lautst\u00E4rke";
    StrConv::ConvertQCParamNameToEnglish(&host, name);
    EXPECT_EQ(name, u"Volume");
    EXPECT_FALSE(StrConv::IsEnglishLanguageEnvironment(&host));
    // An upper-case code counts as English, unlike "de".
    host.translator.language = "US";
    EXPECT_TRUE(StrConv::IsEnglishLanguageEnvironment(&host));
    EXPECT_TRUE(host.balanced()) << "every function gives the translator back";
}

// With the host present but no translator, band spacing still happens while the language check
// says no; with no host at all, the name is left as given.
TEST(HostUseful, MissingHostOrTranslator)
{
    zeno::ManualClock clock;
    Host host(clock);
    host.hasTranslator = false;
    std::u16string name = u"EQ - EQ4 Gain";
    StrConv::ConvertQCParamNameToEnglish(&host, name);
    EXPECT_EQ(name, u"EQ - EQ 4 Gain") << "spacing needs no translator";
    EXPECT_FALSE(StrConv::IsEnglishLanguageEnvironment(&host));

    name = u"EQ - EQ4 Gain";
    StrConv::ConvertQCParamNameToEnglish(static_cast<IHostClasses*>(nullptr), name);
    EXPECT_EQ(name, u"EQ - EQ4 Gain") << "nothing at all without a host";
    std::u16string value = u"+\u221E";
    StrConv::ConvertValueStringToEnglish(static_cast<IHostClasses*>(nullptr), value);
    EXPECT_EQ(value, u"+\u221E");
}

// The clock starts at 1234 ms. Switching the clock service off after the source was built makes
// the same source fail, so it does not hold on to a platform it got earlier.
TEST(HostUseful, HostClockAsTimeSource)
{
    zeno::ManualClock clock(std::chrono::milliseconds(1234));
    Host host(clock);
    const HostTimeSource time(&host);
    std::int64_t now = 0;
    ASSERT_TRUE(time.currentTimeMs(now));
    EXPECT_EQ(now, 1234);
    host.hasClock = false;
    EXPECT_FALSE(time.currentTimeMs(now));
    EXPECT_FALSE(HostTimeSource(nullptr).currentTimeMs(now));
    EXPECT_TRUE(host.balanced());
}

// getIDeviceFromIValue hands back the value's owner. Afterwards both counts are at their starting
// 1, so the call keeps no reference on either object.
TEST(HostUseful, ValuesAndDevices)
{
    Device synth("Synth");
    Value value(&synth);
    EXPECT_EQ(Useful::getValueString(&value), u"-\u221E dB");
    EXPECT_EQ(Useful::getValueString(nullptr), u"");
    EXPECT_EQ(Useful::getIDeviceFromIValue(&value), &synth);
    EXPECT_EQ(value.refs, 1u) << "the queried face is given back";
    EXPECT_EQ(synth.refs, 1u) << "the device is borrowed";

    Value orphan(nullptr);
    EXPECT_EQ(Useful::getIDeviceFromIValue(&orphan), nullptr);
    EXPECT_EQ(Useful::getIDeviceFromIValue(nullptr), nullptr);

    using Test = bool (*)(IDevice*);
    // Seven class names, each paired with the predicate that should accept it. The nested loops
    // try each predicate on all seven names, 49 checks, and expect a match only where the names
    // are equal.
    const std::pair<const char*, Test> kinds[] = {
        {"InputChannel", Useful::isInputChannel}, {"OutputChannel", Useful::isOutputChannel},
        {"AudioChannel", Useful::isAudioTrack},   {"MidiChannel", Useful::isMIDITrack},
        {"Synth", Useful::isInstrumentTrack},     {"FxChannel", Useful::isFXTrack},
        {"GroupChannel", Useful::isGroupTrack},
    };
    for (const auto& [className, test] : kinds) {
        for (const auto& [other, ignored] : kinds) {
            Device device(other);
            EXPECT_EQ(test(&device), std::string(className) == other) << className << " vs " << other;
        }
        Device lower("synth");
        EXPECT_FALSE(test(&lower)) << "exact comparison";
        EXPECT_FALSE(test(nullptr));
    }
}
