#pragma once
// "Whatever the editor was sending has arrived": the editor writes a fresh
// value to knob L4's CC number of the working bank's shown template, and the keyboard's last
// message must then be that change. The messages before it are what the
// editor sent before the marker.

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
        const int marker = 0x70 + (++m_count % 16);
        // The template selected last: a change message acts on it, and a
        // value of any other template would go as a dump.
        const int shown = int(api.getParam(ParamAddress(0, ParamAddress::TemplateCurrentTemplateNumber, -1, -1)).getCurrentValue());
        api.setParam(ParamAddress(0, shown, 11, 1), static_cast<long>(marker));
        const KeyboardEmulator::Bytes expected{0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, 0x1B, 0x18,
                                               static_cast<unsigned char>(marker), 0xF7};
        EXPECT_TRUE(waitUntil([&] {
            const auto got = keyboard.received();
            return !got.empty() && got.back() == expected;
        }));
        std::vector<std::string> out;
        for (const auto& m : keyboard.received())
            out.push_back(hex(m));
        if (!out.empty())
            out.pop_back();
        return out;
    }

private:
    int m_count = 0;
};

} // namespace prototest
