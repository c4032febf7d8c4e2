#pragma once
// Ctrl+C and SIGTERM for the console programs, taken by a thread of their own.
//
// A handler runs on whichever thread the kernel picks; a program whose other
// threads sit in long waits (MIDI services, message channels) can then have
// the request parked on a thread that never looks at it, and the stop is lost.
// Here both signals are blocked before any other thread exists, so every
// thread inherits the block, and one waiter takes them with sigwait() and
// calls the program's stop function as ordinary code, not in signal context.

#include <functional>
#include <memory>

namespace zeno {

class StopSignals {
public:
    // Construct first thing in main(), before anything starts a thread.
    // `onStop` runs on the waiter thread, once per signal received.
    explicit StopSignals(std::function<void()> onStop);
    // Ends the waiter. The signals stay blocked: the program is ending, and a
    // second Ctrl+C during the stop must not kill it half way.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zeno
