#pragma once
// What every MIDI backend promises, checked the same way for each: a small
// harness per backend says how to plug a device that echoes (whatever is
// written to its destination n comes back from its source n), how its ports
// are named, and how to take the service away. The suite itself is in
// BackendConformance.cpp; each backend's test file instantiates it with its
// harness.

#include "editor/midi/MIDIBackend.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <string>

class MidiBackendHarness {
public:
    // Every echo device has this many ports each way, named for ports 1..5.
    static constexpr int kEchoPorts = 5;

    virtual ~MidiBackendHarness() = default;

    virtual ZenoMIDI::Backend backend() const = 0;
    // Empty when the backend's service runs on this machine, else what is
    // missing and how to get it.
    virtual std::string missing() const = 0;
    // Whether the machine's set-up promises the service (its absence then
    // fails under CI instead of skipping).
    virtual bool promised() const = 0;

    // Plugs an echo device named `name` (unique on the service); returns a
    // handle (> 0), 0 on failure.
    virtual int plugEcho(const QString& name) = 0;
    // The device goes away as a whole, as an unplugged keyboard does.
    virtual void unplug(int device) = 0;
    // Identifiers the accessor lists for the echo device's source and
    // destination k (0-based).
    virtual QString sourceIdentifier(const QString& name, int k) const = 0;
    virtual QString destinationIdentifier(const QString& name, int k) const = 0;

    // Makes the service absent for as long as the returned guard lives (no
    // accessor may be alive meanwhile); null with the reason in why when
    // that cannot be arranged here.
    virtual std::shared_ptr<void> takeServiceAway(std::string* why) = 0;
    // Whether making an accessor brings the service into being (the virtual
    // service has no client until an accessor makes one).
    virtual bool accessorBringsService() const { return false; }
};

struct HarnessMaker {
    const char* name;
    std::function<std::unique_ptr<MidiBackendHarness>()> make;
};

inline void PrintTo(const HarnessMaker& maker, std::ostream* os) { *os << maker.name; }

class MidiBackendConformance : public ::testing::TestWithParam<HarnessMaker> {
protected:
    void SetUp() override
    {
        m_harness = GetParam().make();
        ASSERT_TRUE(ZenoMIDI::selectBackend(m_harness->backend()));
    }
    void TearDown() override { ZenoMIDI::selectAutomaticBackend(); }
    MidiBackendHarness& harness() { return *m_harness; }

private:
    std::unique_ptr<MidiBackendHarness> m_harness;
};

// For a test body: leaves the test when the backend's service does not run
// here, as a failure under CI when the set-up promises it, else as a skip
// that says what is missing.
#define ZENO_REQUIRE_MIDI_SERVICE()                                                                     \
    do {                                                                                                 \
        const std::string missingService = harness().missing();                                          \
        if (harness().promised()) {                                                                      \
            ZENO_REQUIRE_ENVIRONMENT(missingService.empty(), missingService);                            \
        } else if (!missingService.empty()) {                                                            \
            GTEST_SKIP() << "not promised on this machine, so not checked here: " << missingService;    \
        }                                                                                                \
    } while (0)

#define ZENO_INSTANTIATE_MIDI_CONFORMANCE(prefix, maker)                                                  \
    INSTANTIATE_TEST_SUITE_P(prefix, MidiBackendConformance, ::testing::Values(maker),                    \
                             [](const ::testing::TestParamInfo<HarnessMaker>& info) {                    \
                                 return std::string(info.param.name);                                    \
                             })
