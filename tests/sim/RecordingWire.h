#pragma once
// A cable that keeps what the simulator sends, active sensing left out, so a
// test sees only the messages it is about.

#include "sim/SimRunner.h"

#include <mutex>
#include <vector>

namespace simtest {

class RecordingWire : public sim::SimWire {
public:
    bool send(int port, const sim::Bytes& bytes) override
    {
        std::lock_guard guard(lock);
        if (bytes != sim::Bytes{0xFE}) sent.push_back({port, bytes});
        return true;
    }
    std::mutex lock;
    std::vector<sim::SimOutput> sent;
};

} // namespace simtest
