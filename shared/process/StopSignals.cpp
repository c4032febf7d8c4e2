#include "shared/process/StopSignals.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace zeno {

namespace {
sigset_t stopSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}
} // namespace

struct StopSignals::Impl {
    std::function<void()> onStop;
    std::atomic<bool> closing{false};
    std::thread waiter;

    void run()
    {
        const sigset_t set = stopSet();
        for (;;) {
            int received = 0;
            if (sigwait(&set, &received) != 0) continue;
            if (closing.load()) return;
            if (onStop) onStop();
        }
    }
};

StopSignals::StopSignals(std::function<void()> onStop) : m_impl(std::make_unique<Impl>())
{
    m_impl->onStop = std::move(onStop);
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_impl->waiter = std::thread([impl = m_impl.get()] { impl->run(); });
}

StopSignals::~StopSignals()
{
    m_impl->closing = true;
    // A signal aimed at the waiter alone wakes its sigwait; the flag makes it
    // leave instead of calling the stop function.
    pthread_kill(m_impl->waiter.native_handle(), SIGTERM);
    m_impl->waiter.join();
}

} // namespace zeno
