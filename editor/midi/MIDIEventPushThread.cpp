#include "editor/midi/MIDIEventPushThread.h"

#include "editor/midi/MIDITransport.h"

#include <cstdlib>

TMIDIEventPushThread::TMIDIEventPushThread(TMIDITransport* transport)
    : m_transport(transport)
    , m_ring(kRingBytes, false)
{
}

TMIDIEventPushThread::~TMIDIEventPushThread()
{
    if (isRunning()) {
        requestTermination();
        wait();
    }
    // Whatever the pump did not deliver still owns its SysEx buffer.
    std::lock_guard lock(*m_ring.mutex());
    tagMPEVENT record;
    while (m_ring.avail() >= kRecordSize) {
        m_ring.read(reinterpret_cast<unsigned char*>(&record), kRecordSize);
        std::free(record.buffer);
    }
    for (tagMPEVENT& waiting : m_spill)
        std::free(waiting.buffer);
    m_spill.clear();
}

void TMIDIEventPushThread::start()
{
    if (m_thread.joinable())
        return;
    // Normal scheduling: the service thread does the time-critical part (it
    // never waits for the pump), and a real-time reader that got busy could
    // starve the user interface.
    m_thread = std::thread([this] { run(); });
}

bool TMIDIEventPushThread::wait()
{
    if (!m_thread.joinable())
        return false;
    if (m_thread.get_id() == std::this_thread::get_id())
        return false; // a reader closing its own input from midiIn: cannot join itself
    m_thread.join();
    return true;
}

bool TMIDIEventPushThread::push(const tagMPEVENT& event)
{
    bool kept = true;
    {
        std::lock_guard lock(*m_ring.mutex());
        if (m_spill.empty() && m_ring.space() >= 2 * kRecordSize) {
            m_ring.write(reinterpret_cast<const unsigned char*>(&event), kRecordSize);
        } else if (m_spill.size() < size_t(kMaxSpilledRecords)) {
            // A reader that fell behind (a busy machine, a slow handler)
            // must not cost a message: this allocates, but only while the
            // ring is full, which the service's thread never waits out.
            m_spill.push_back(event);
            m_spilled.fetch_add(1);
        } else {
            kept = false;
        }
    }
    if (kept)
        m_condition.notify_all();
    else
        m_dropped.fetch_add(1);
    return kept;
}

void TMIDIEventPushThread::requestTermination()
{
    tagMPEVENT stop;
    stop.kind = MPEV_NONE;
    {
        // Behind everything queued, waiting records included; the ring
        // always keeps one record free for it.
        std::lock_guard lock(*m_ring.mutex());
        if (m_spill.empty() && m_ring.space() >= kRecordSize)
            m_ring.write(reinterpret_cast<const unsigned char*>(&stop), kRecordSize);
        else
            m_spill.push_back(stop);
    }
    m_condition.notify_all();
}

void TMIDIEventPushThread::run()
{
    tagMPEVENT record;
    std::unique_lock lock(*m_ring.mutex());
    for (;;) {
        m_condition.wait(lock, [this] { return m_ring.avail() >= kRecordSize || !m_spill.empty(); });
        // The ring holds the older records: the overflow only fills while
        // the ring is full, and only empties once the ring did.
        if (m_ring.avail() >= kRecordSize) {
            m_ring.read(reinterpret_cast<unsigned char*>(&record), kRecordSize);
        } else {
            record = m_spill.front();
            m_spill.pop_front();
        }
        lock.unlock();
        m_transport->reportLosses();
        if (record.kind == MPEV_NONE)
            return;
        m_transport->doEvent(&record, false);
        lock.lock();
    }
}
