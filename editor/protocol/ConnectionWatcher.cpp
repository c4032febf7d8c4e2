#include "editor/protocol/ConnectionWatcher.h"

#include "editor/memory/RemoteMemAPI.h"

ConnectionWatcher::ConnectionWatcher(int port, RemoteMemAPI* api, int filterType, int periodMs, zeno::Clock& clock)
    : MessageProcessor(port, api, filterType), m_periodMs(periodMs > 0 ? periodMs : kDefaultPeriodMs),
      m_clock(clock), m_timer(clock)
{
    connect(&m_timer, &zeno::ClockTimer::timeout, this, [this] { periodEnded(); });
    m_timer.start(m_periodMs, false);
}

ConnectionWatcher::~ConnectionWatcher()
{
    m_timer.stop();
}

bool ConnectionWatcher::Process(tagMPEVENT& event)
{
    // Noted and heard first, counted second: whoever sees the count rise
    // knows the activity is noted and the flag of the period is set.
    if (m_api) m_api->noteKeyboardActivity(m_clock.nowMs());
    m_heard.store(true);
    m_events.fetch_add(1);
    if (m_api && event.kind == MPEV_ACTIVESENSING && !m_api->isONLINE() && m_api->isWatchPortActivate())
        m_api->emitPortActivatedSignal();
    return true;
}

void ConnectionWatcher::periodEnded()
{
    // A whole period without any event on the watch port: the link is lost.
    if (m_heard.exchange(false))
        return;
    if (m_api && m_api->isONLINE())
        m_api->setONLINEstate(0);
}
