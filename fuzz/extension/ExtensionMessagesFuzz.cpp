// Arbitrary bytes as they could arrive on the keyboard's DAW-remote port:
// whatever comes, the extension's readers never read past a message, every
// message its builders make is one the keyboard accepts (all data bytes
// below 0x80, passing the sending filter), and an identifier it reads as
// assigned is written back exactly as it came.
#include "extension/ZenoMessages.h"

#include <cctype>
#include <cstdlib>
#include <string>

using namespace zeno::ext;

namespace {

void checkOutgoing(const Message& m)
{
    if (!IsSendingSysExForZeno(m))
        std::abort();
    for (std::size_t i = 1; i + 1 < m.size(); ++i) {
        if (m[i] & 0x80)
            std::abort();
    }
}

void readAll(Bytes m)
{
    (void)ClassifyForCore(m);
    (void)ParseTemplateName(m);
    (void)ParseAllParamIDs(m);
    (void)ParseParamIDMessage(m);
    (void)ParseRemoteMode(m);
    (void)ParseCatchReset(m);
    (void)ParseKnobPosition(m);
    (void)IsProgramChangeModeRequest(m);
    (void)ParseVstiNameMessage(m);
    (void)ParseParamNameMessage(m);
    (void)ParseParamValueMessage(m);
    (void)ParsePcModeMessage(m);
    (void)IsExtStateMessage(m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes as they stand, and as the remote device cuts them.
    readAll(Bytes(data, size));
    (void)IsReceivingSysExForZeno(data, size);
    (void)IsSendingSysExForZeno(data, size);
    if (const auto cut = ExtractSysEx(data, size)) {
        if (cut->front() != 0xF0 || cut->back() != 0xF7 || cut->size() > k_maxSysExLength)
            std::abort();
        if (IsReceivingSysExForZeno(*cut))
            readAll(*cut);
    }

    // The bytes as texts in every outgoing message.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int knob = size ? data[0] % 13 : 0;
    checkOutgoing(BuildVstiNameMessage(text));
    if (auto m = BuildParamNameMessage(knob, text))
        checkOutgoing(*m);
    if (auto m = BuildParamValueMessage(knob, text, size ? data[0] : 0, size > 1 ? data[1] : 0))
        checkOutgoing(*m);

    // The first nine bytes as an identifier.
    if (size >= k_paramIDLength) {
        const std::string_view id = text.substr(0, k_paramIDLength);
        const ParamID parsed = ParseParamID(id);
        if (parsed.kind != ParamKind::NotAssigned) {
            std::string upper(id);
            for (auto& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (FormatParamID(parsed) != upper)
                std::abort();
        } else if (parsed.id != 0) {
            std::abort();
        }
    }
    return 0;
}
