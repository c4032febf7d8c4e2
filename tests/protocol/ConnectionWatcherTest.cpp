// The connection watcher on a clock the tests drive: its period ends only
// when the test advances the clock, so "silent for a period" is exact and
// no test waits out a real five seconds. Events are handed to Process on the
// test thread as the pump would hand them, so they have arrived when the
// call returns; the route test goes through the real pump and waits for a
// marker the watcher reports instead.
#include "editor/protocol/ConnectionWatcher.h"

#include "editor/memory/RemoteMemAPI.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/midi/virtual/Service.h"
#include "editor/protocol/ComuRouteProvider.h"
#include "shared/clock/Clock.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

constexpr int kPeriodMs = 5000;
constexpr int kWatchPort = 1;

tagMPEVENT event(uint32_t kind, unsigned char d1 = 0, unsigned char d2 = 0)
{
    tagMPEVENT e;
    e.kind = kind;
    e.portId = kWatchPort;
    e.shortData[0] = d1;
    e.shortData[1] = d2;
    return e;
}

tagMPEVENT activeSensing()
{
    return event(MPEV_ACTIVESENSING, 0x00, 0xFE);
}

class ConnectionWatcherOnClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        watcher = std::make_unique<ConnectionWatcher>(kWatchPort, &api, ConnectionWatcher::kFilterType, kPeriodMs,
                                                      clock);
        ASSERT_TRUE(api.setONLINEstate(1));
    }

    void hear(tagMPEVENT e) { EXPECT_TRUE(watcher->Process(e)); }

    zeno::ManualClock clock;
    RemoteMemAPI api;
    std::unique_ptr<ConnectionWatcher> watcher;
};

} // namespace

// Nothing heard since the watcher started: the first period's end drops the
// link, not a moment earlier.
TEST_F(ConnectionWatcherOnClock, DropsTheOnLineStateAfterOneSilentPeriod)
{
    clock.advanceMs(kPeriodMs - 1);
    EXPECT_TRUE(api.isONLINE());
    clock.advanceMs(1);
    EXPECT_FALSE(api.isONLINE());
}

// An event in a period keeps the link for that period only: the period
// after the last event is the silent one, so silence is noticed between one
// and two periods after the last event.
TEST_F(ConnectionWatcherOnClock, StaysOnLineWhileEventsArriveThenDropsAfterASilentPeriod)
{
    const tagMPEVENT kinds[] = {activeSensing(), event(MPEV_NOTEON, 60, 100), event(MPEV_CONTROLCHANGE, 7, 1)};
    for (int period = 0; period < 12; ++period) {
        SCOPED_TRACE(period);
        clock.advanceMs(kPeriodMs / 2);
        hear(kinds[period % 3]);
        clock.advanceMs(kPeriodMs - kPeriodMs / 2);
        ASSERT_TRUE(api.isONLINE());
    }
    // Last event heard half a period before this period ended.
    clock.advanceMs(kPeriodMs - 1);
    EXPECT_TRUE(api.isONLINE()) << "one period without events is not yet noticed";
    clock.advanceMs(1);
    EXPECT_FALSE(api.isONLINE());
}

// The watcher only ever takes the link down; going on line again is the
// synchronisation's business.
TEST_F(ConnectionWatcherOnClock, NeverSetsTheOnLineState)
{
    ASSERT_TRUE(api.setONLINEstate(0));
    for (int i = 0; i < 3; ++i) {
        hear(activeSensing());
        clock.advanceMs(kPeriodMs);
    }
    EXPECT_FALSE(api.isONLINE());
}

TEST_F(ConnectionWatcherOnClock, ActiveSensingWhileOffLineReportsThePort)
{
    QSignalSpy activated(&api, &RemoteMemAPI::portActivated);
    struct Case {
        const char* name;
        bool online;
        bool watchFlag;
        tagMPEVENT heard;
        int reports;
    };
    const Case cases[] = {
        {"off line, armed, active sensing", false, true, activeSensing(), 1},
        {"on line", true, true, activeSensing(), 0},
        {"not armed", false, false, activeSensing(), 0},
        {"another event", false, true, event(MPEV_NOTEON, 60, 100), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activated.clear();
        api.setONLINEstate(c.online ? 1 : 0);
        api.setWatchPortActivate(c.watchFlag);
        hear(c.heard);
        // Every active sensing reports again until the flag is cleared.
        hear(c.heard);
        EXPECT_EQ(activated.size(), 2 * c.reports);
    }
}

TEST_F(ConnectionWatcherOnClock, StopsWithItsOwner)
{
    const int armed = clock.pending();
    EXPECT_GE(armed, 1) << "the period runs on the given clock";
    watcher.reset();
    EXPECT_EQ(clock.pending(), armed - 1);
    clock.advanceMs(3 * kPeriodMs);
    EXPECT_TRUE(api.isONLINE());
}

// Through a real route: the route provider hands its clock to the watcher it
// makes, and events reach it through the port's pump.
TEST(ConnectionWatcherOnARoute, RunsOnTheProvidersClockAndHearsThePort)
{
    ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual));
    VirtualMIDIService& service = VirtualMIDIService::instance();
    service.unplugAll();
    const int device = service.plugDevice(QStringLiteral("Velmor Zeno Series"), 5, 5);
    zeno::ManualClock clock;
    {
        RemoteMemAPI api;
        auto owned = std::make_unique<ComuRouteProvider>(kPeriodMs, &clock);
        ComuRouteProvider* provider = owned.get();
        api.setRouteProvider(std::move(owned));
        ASSERT_TRUE(api.createMIDIComunicationRoute(service.sourcePortNumber(device, 0),
                                                    service.sourcePortNumber(device, 4),
                                                    service.destinationPortNumber(device, 4)));
        ASSERT_NE(provider->watcher(), nullptr);

        // Off line and armed: active sensing on the watch port is reported.
        // The report is the marker: once it is in, so is every event before it.
        // Counted where it is raised, on the pump thread.
        std::atomic<int> activated{0};
        QObject context;
        QObject::connect(&api, &RemoteMemAPI::portActivated, &context, [&] { ++activated; }, Qt::DirectConnection);
        api.setWatchPortActivate(true);
        ASSERT_TRUE(service.inject(device, 0, QByteArray("\x90\x3C\x64\x80\x3C\x00", 6)));
        ASSERT_TRUE(service.inject(device, 0, QByteArray(1, char(0xFE))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return activated.load() == 1; }, 5000));
        EXPECT_EQ(provider->watcher()->eventsHeard(), 3u) << "note on, note off, active sensing";
        api.setWatchPortActivate(false);

        // What was heard keeps the link for the period under way; the next
        // silent period takes it down.
        ASSERT_TRUE(api.setONLINEstate(1));
        clock.advanceMs(kPeriodMs);
        EXPECT_TRUE(api.isONLINE());
        clock.advanceMs(kPeriodMs);
        EXPECT_FALSE(api.isONLINE());
        api.deleteMIDIComunicationRoute();
    }
    EXPECT_EQ(clock.pending(), 0) << "the watcher's period went with the route";
    service.unplugAll();
}
