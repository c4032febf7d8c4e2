// The event ring and the pump thread.
#include "MidiTestSupport.h"

#include "editor/midi/CircularBuffer.h"
#include "editor/midi/MIDIEventPushThread.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QtGlobal>

#include <mutex>
#include <numeric>
#include <string>
#include <thread>

namespace {

TEST(CircularBuffer, WrapsAroundAndKeepsOrder)
{
    // The ring holds 8 bytes. After 6 are written, 4 are skipped by read(nullptr), and 5 more wrap
    // past the end. That leaves 7 available and 1 space, a sum of 8.
    CircularBuffer ring(8, false);
    unsigned char out[8] = {};
    const unsigned char first[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ring.write(first, 6), 6);
    EXPECT_EQ(ring.read(nullptr, 4), 4); // skip
    const unsigned char second[5] = {7, 8, 9, 10, 11};
    EXPECT_EQ(ring.write(second, 5), 5); // wraps
    EXPECT_EQ(ring.avail(), 7);
    EXPECT_EQ(ring.space(), 1);
    EXPECT_EQ(ring.read(out, 7), 7);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 7), bytesOf({5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(ring.avail(), 0);
}

TEST(CircularBuffer, OverflowAndOverReadAreCut)
{
    // Writing 6 bytes into a 4-byte ring keeps only the first 4. Reading 6 returns those 4, and
    // reading from the empty ring returns 0.
    CircularBuffer ring(4, true);
    const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ring.write(bytes, 6), 4);
    unsigned char out[6] = {};
    EXPECT_EQ(ring.read(out, 6), 4);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), bytesOf({1, 2, 3, 4}));
    EXPECT_EQ(ring.read(out, 1), 0);
    EXPECT_EQ(ring.mutex(), nullptr); // recursive form
}

// A reader that holds the pump inside its first midiIn until released.
class BlockingReader : public RecordingReader {
public:
    void midiIn(tagMPEVENT* event) override
    {
        // exchange() makes only the first event block. The reader signals that it has entered,
        // then holds the pump until release(); every later event is recorded straight away.
        if (m_first.exchange(false)) {
            m_entered.release();
            m_release.acquire();
        }
        RecordingReader::midiIn(event);
    }
    void waitEntered() { m_entered.acquire(); }
    void release() { m_release.release(); }

private:
    std::atomic<bool> m_first{true};
    QSemaphore m_entered;
    QSemaphore m_release;
};

// The value i is split into three 7-bit data bytes, so every message differs and no byte is a
// status byte. For example, 300 gives 0x2C, 0x02, 0x00.
void readNumberedSysEx(LoopbackTransport& transport, int i)
{
    const unsigned char sysex[5] = {0xF0, static_cast<unsigned char>(i & 0x7F), static_cast<unsigned char>((i >> 7) & 0x7F),
                                    static_cast<unsigned char>(i >> 14), 0xF7};
    transport.read(5, sysex);
}

void expectNumberedSysEx(const std::vector<RecordedEvent>& events, size_t from, int count)
{
    ASSERT_GE(events.size(), from + size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(events[from + size_t(i)].bytes, bytesOf({i & 0x7F, (i >> 7) & 0x7F, i >> 14, 0xF7})) << i;
}

// Warnings the code under test writes to the log, from any thread.
class LogCapture {
public:
    // The lines are kept in statics because qInstallMessageHandler takes a plain function pointer.
    // The constructor clears them, and the destructor puts the previous handler back.
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static std::vector<std::string> lines()
    {
        std::lock_guard lock(s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Only debug messages fall below QtWarningMsg in QtMsgType, so only those are skipped.
        if (type < QtWarningMsg)
            return;
        std::lock_guard lock(s_mutex);
        s_lines.push_back(text.toStdString());
    }
    QtMessageHandler m_previous = nullptr;
    static inline std::mutex s_mutex;
    static inline std::vector<std::string> s_lines;
};

// While the first note holds the pump, 2000 SysEx messages arrive: 959 fit in the ring and 959 +
// 1041 = 2000. Termination is requested before release, and all 2001 events must still arrive in
// order.
TEST(Pump, AFullRingKeepsNewEventsInOrderBehindItAndTheStopRequestWaitsForThem)
{
    BlockingReader reader;
    LoopbackTransport transport;
    transport.openInput(1, &reader, 0);

    const unsigned char first[3] = {0x90, 0, 1};
    transport.read(3, first);
    reader.waitEntered(); // the pump is busy with the first event

    const int offered = 2000;
    for (int i = 0; i < offered; ++i)
        readNumberedSysEx(transport, i);
    // The ring takes 959 (it keeps its last free record for the stop
    // request); the other 1041 wait behind it.
    EXPECT_EQ(transport.droppedEvents(), 0u);
    // spilled() counts the events waiting outside the ring.
    EXPECT_EQ(transport.pusher()->spilled(), 1041u);
    // Asked to stop while events still wait: the stop comes after them.
    transport.pusher()->requestTermination();

    reader.release();
    transport.closeInput();
    const auto events = reader.events();
    ASSERT_EQ(events.size(), size_t(1 + offered));
    expectNumberedSysEx(events, 1, offered);
}

TEST(Pump, PastTheOverflowLimitNewEventsAreDroppedCountedAndReported)
{
    LogCapture log;
    BlockingReader reader;
    LoopbackTransport transport;
    transport.openInput(1, &reader, 0);
    const unsigned char first[3] = {0x90, 0, 1};
    transport.read(3, first);
    reader.waitEntered();

    // 959 in the ring, 61440 (64 rings) behind it, then 7 too many.
    const int kept = 959 + 61440;
    for (int i = 0; i < kept + 7; ++i)
        readNumberedSysEx(transport, i);
    EXPECT_EQ(transport.droppedEvents(), 7u);

    reader.release();
    transport.closeInput();
    const auto events = reader.events();
    ASSERT_EQ(events.size(), size_t(1 + kept));
    expectNumberedSysEx(events, 1, kept);
    const auto lines = LogCapture::lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("7 events lost"), std::string::npos) << lines[0];
}

TEST(Pump, ASysExTooLongToKeepIsReportedInTheLog)
{
    LogCapture log;
    RecordingReader reader;
    LoopbackTransport transport;
    transport.openInput(1, &reader, 0);
    // 70000 bytes is over the 65536 cap, so the message is dropped and logged once, and the note
    // after it is still delivered.
    std::vector<unsigned char> huge(70000, 0x11);
    huge.front() = 0xF0;
    huge.back() = 0xF7;
    transport.read(int(huge.size()), huge.data());
    const unsigned char note[3] = {0x90, 0x3C, 0x64};
    transport.read(3, note);
    transport.closeInput();
    EXPECT_EQ(reader.events(), (std::vector<RecordedEvent>{shortEvent(MPEV_NOTEON, 0, 0x3C, 0x64)}));
    const auto lines = LogCapture::lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("1 System Exclusive messages dropped"), std::string::npos) << lines[0];
}

TEST(Pump, StartsAndStopsRepeatedlyAndDeliversEverythingPushedBeforeTheStop)
{
    // Each round pushes 20 SysEx messages and 20 notes on channel 3. Odd rounds stop the pump with
    // closeInput() and even rounds leave it to the destructor, and both must deliver all 40 events
    // in order.
    for (int round = 0; round < 30; ++round) {
        RecordingReader reader;
        std::vector<RecordedEvent> expected;
        {
            LoopbackTransport transport;
            ASSERT_TRUE(transport.openInput(1, &reader, 0));
            for (int i = 0; i < 20; ++i) {
                const unsigned char sysex[5] = {0xF0, static_cast<unsigned char>(round), static_cast<unsigned char>(i), 3, 0xF7};
                transport.read(5, sysex);
                expected.push_back(sysexEvent(bytesOf({round, i, 3, 0xF7})));
                const unsigned char note[3] = {0x93, static_cast<unsigned char>(i), 0x40};
                transport.read(3, note);
                expected.push_back(shortEvent(MPEV_NOTEON, 3, static_cast<unsigned char>(i), 0x40));
            }
            if (round % 2)
                transport.closeInput();
            // else: the destructor stops the pump
        }
        ASSERT_EQ(reader.events(), expected) << "round " << round;
    }
}

TEST(Pump, DeliversEverythingInOrderFromAProducerThreadThatTheReaderKeepsUpWith)
{
    RecordingReader reader;
    LoopbackTransport transport;
    transport.openInput(1, &reader, 0);
    const int count = 5000;
    // The producer runs at most 600 events ahead of the reader, well within
    // the 960 records the ring holds, so a pump that keeps up loses nothing.
    const int ahead = 300;
    std::thread producer([&] {
        for (int i = 0; i < count; ++i) {
            // From i = 300 on, at each multiple of 300 the producer waits until i − 300 events are
            // recorded. It can then push up to 299 more before the next wait, so at most 600 are
            // in flight. If waitFor times out after 5 s, the producer stops, and the count check
            // below fails.
            if (i % ahead == 0 && i >= ahead && !reader.waitFor(size_t(i - ahead)))
                return;
            const unsigned char cc[3] = {0xB0, static_cast<unsigned char>(i & 0x7F), static_cast<unsigned char>((i >> 7) & 0x7F)};
            transport.read(3, cc);
        }
    });
    producer.join();
    transport.closeInput();
    // A reader that keeps up means nothing reaches the drop counter, and all 5000 arrive in order.
    EXPECT_EQ(transport.droppedEvents(), 0u);
    const auto events = reader.events();
    ASSERT_EQ(events.size(), size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(events[size_t(i)], shortEvent(MPEV_CONTROLCHANGE, 0, static_cast<unsigned char>(i & 0x7F), static_cast<unsigned char>((i >> 7) & 0x7F))) << i;
}

} // namespace
