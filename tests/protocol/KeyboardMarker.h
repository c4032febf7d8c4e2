#pragma once
// "Whatever the editor was sending has arrived": the editor writes a fresh
// value to knob L4's CC number of the working bank's shown template and puts
// the old one back, and the keyboard's last two messages must then be those
// two changes. The messages before them are what the editor sent before the
// marker; the memory is as it was.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/memory/RemoteMemAPI.h"
#include "tests/protocol/KeyboardEmulator.h"
#include "tests/protocol/ProtocolTestSupport.h"

namespace prototest {

class KeyboardMarker {
public:
    // Everything the keyboard received before the marker, as hex text.
    std::vector<std::string> receivedUpToMarker(RemoteMemAPI& api, KeyboardEmulator& keyboard)
    {
        // The template selected last: a change message acts on it, and a
        // value of any other template would go as a dump.
        const int shown = int(api.getParam(ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1)).getCurrentValue());
        const ParamAddress cc(0, shown, 11, 1);
        const int value = int(api.getParam(cc).getCurrentValue());
        int marker = 0x70 + (++m_count % 16);
        if (marker == value)
            marker = 0x6F;
        api.setParam(cc, static_cast<long>(marker));
        api.setParam(cc, static_cast<long>(value));
        const auto message = [](int v) {
            return KeyboardEmulator::Bytes{0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, 0x1B, 0x18,
                                           static_cast<unsigned char>(v), 0xF7};
        };
        EXPECT_TRUE(waitUntil([&] {
            const auto got = keyboard.received();
            return got.size() >= 2 && got[got.size() - 2] == message(marker) && got.back() == message(value);
        }));
        std::vector<std::string> out;
        for (const auto& m : keyboard.received())
            out.push_back(hex(m));
        out.resize(out.size() >= kMessages ? out.size() - kMessages : 0);
        return out;
    }
    // How many messages a marker is.
    static constexpr std::size_t kMessages = 2;

private:
    int m_count = 0;
};

} // namespace prototest
