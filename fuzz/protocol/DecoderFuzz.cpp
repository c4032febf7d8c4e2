// Fuzz target: the decoder's Process on arbitrary events. The input is a
// sequence of records, each a length byte followed by that many message
// bytes (the part after F0, as the MIDI layer delivers it). Every message is
// copied into an exact-size buffer so that any read beyond its end is caught.
//
// Each input starts from a fresh memory and decoder, so a finding replays on
// its own. And a property beyond "no crash": a message the keyboard could not
// have sent whole (another maker or model, a wrong checksum, a block shorter
// than its layout, a parameter change naming no value or carrying too few
// bytes for it) must leave every bank as it was; the target aborts otherwise.
#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "editor/memory/RemoteMemAPI.h"
#include "editor/protocol/MessageDecoder.h"
#include "editor/protocol/SysExParamChangeAddressTransTable.h"

namespace {

using Message = std::vector<unsigned char>;

// The classification below is written from the message layouts, not taken
// from the decoder, so that the decoder cannot agree with itself.
constexpr unsigned char kMaker = 0x43;
constexpr unsigned char kModelHigh = 0x7F;
constexpr unsigned char kModelLow = 0x19;

bool isAcknowledgement(const Message& m)
{
    return m.size() >= 3 && m[0] == kMaker && (m[1] >> 4) == 0x6 && m[2] == 0x02;
}

// Bytes from the byte count up to the checksum add up to 0 modulo 128.
bool checksumHolds(const Message& m)
{
    if (m.size() < 2) return false;
    const std::size_t cs = m.size() - 2;
    if (m.size() < 7) return (m[cs] & 0x7F) == 0;
    unsigned sum = 0;
    for (std::size_t i = 4; i <= cs; ++i) sum += m[i]; // from the byte count on
    return (sum & 0x7F) == 0;
}

// Bytes a parameter change at (mid, low) needs, or 0 when it names no value
// the editor keeps.
std::size_t valueBytes(unsigned char mid, unsigned char low)
{
    if ((mid == 0x20 || mid == 0x23) && low == 0x00) return 1;
    if (mid == 0x00) return low <= 0x19 ? 1 : 0; // names, control type; 0x1A is reserved
    if (mid >= 0x10 && mid <= 0x1B) {
        if (low <= 0x08) return 9; // remote number, always whole
        return low <= 0x19 ? 1 : 0;
    }
    return 0;
}

// True when the message is certainly not one the keyboard sends whole, so
// the decoder must not change the memory for it. Messages it may legitimately
// act on (and the store command, which copies a bank) are false.
bool certainlyMalformed(const Message& m)
{
    if (m.empty() || m[0] != kMaker) return true;
    if (isAcknowledgement(m)) return false;
    if (m.size() < 4 || m[2] != kModelHigh || m[3] != kModelLow) return true;
    const unsigned char kind = m[1] >> 4;
    if (kind == 0x0) {
        if (!checksumHolds(m)) return true;
        if (m.size() < 9 || m[6] != 0x01) return false; // header, footer, others: no values
        if (m.size() < 11) return true;
        const std::size_t data = m.size() - 11; // 43 0n 7F 19 bh bl AH AM AL ... cs F7
        if (m[7] == 0x00) return data < 27;
        if (m[7] >= 0x10 && m[7] <= 0x1F) return (m[7] & 0x0F) > 11 || data < 26;
        return false;
    }
    if (kind == 0x1) {
        if (m.size() < 7) return true;
        if (m[5] == 0x22 && m[6] == 0x00) return false; // store
        const std::size_t need = valueBytes(m[5], m[6]);
        const std::size_t end = m.back() == 0xF7 ? m.size() - 1 : m.size();
        return need == 0 || end < 7 + need;
    }
    return true;
}

struct Snapshot {
    std::vector<BankData> banks;
    int bankEditFlag = 0;
    bool operator==(const Snapshot& other) const
    {
        if (bankEditFlag != other.bankEditFlag || banks.size() != other.banks.size()) return false;
        for (std::size_t b = 0; b < banks.size(); ++b) {
            const BankData& x = banks[b];
            const BankData& y = other.banks[b];
            if (x.getBankAvailableFlag() != y.getBankAvailableFlag() ||
                x.getCurrentTemplateNumber() != y.getCurrentTemplateNumber())
                return false;
            for (int t = 0; t < ParamAddress::TemplateCount; ++t)
                if (*x.getTemplate(t) != *y.getTemplate(t)) return false;
        }
        return true;
    }
};

// The banks a received message can reach: the current bank, the editor
// backup (the keyboard's store copies into it) and the two receive banks.
constexpr int kReachableBanks = 4;

Snapshot snapshot(RemoteMemAPI& api)
{
    Snapshot s;
    for (int b = 0; b < kReachableBanks; ++b) s.banks.push_back(*api.getBank(b));
    s.bankEditFlag = api.getParam(ParamAddress(-6, -1, -1, -1)).getCurrentValue();
    return s;
}

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "protocol_decoder_fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv); // kept for the whole process
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    RemoteMemAPI api;
    SysExParamChangeAddressTransTable table;
    MessageDecoder decoder(&table, api.rxModelId(), 5, &api);
    // Bulk reception on, as after a request for the keyboard's data.
    api.sendHardWareDataReq(false);
    Snapshot known;           // the memory as it was after the last message...
    bool knownIsSet = false;  // ...when that message was malformed
    size_t i = 0;
    while (i < size) {
        const size_t declared = data[i];
        ++i;
        const size_t n = std::min<size_t>(declared, size - i);
        Message bytes(data + i, data + i + n);
        i += n;
        const bool malformed = certainlyMalformed(bytes);
        if (malformed && !knownIsSet) known = snapshot(api);
        knownIsSet = malformed;
        tagMPEVENT event;
        event.kind = MPEV_SYSEX;
        event.length = static_cast<int32_t>(n);
        event.data = bytes.data();
        decoder.Process(event);
        if (malformed && !(snapshot(api) == known)) {
            std::fprintf(stderr, "a malformed message of %zu bytes changed the memory\n", n);
            std::abort();
        }
    }
    return 0;
}
