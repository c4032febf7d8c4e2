/*
 * Builds and reads the System Exclusive messages the simulated keyboard exchanges: parameter
 * changes, parameter and bulk requests, bulk dumps with a byte count and checksum, and the bulk
 * acknowledgement. Every builder puts the command in the upper nibble of the third byte and the
 * device number in the lower nibble. parseMessage checks the framing, the maker and the length,
 * then splits the address and data the way each command lays them out. For dumps it records
 * whether the count and checksum are right instead of refusing them. describeMessage turns a
 * parsed message into the readable text of the log lines, naming fields through the local helpers.
 */
#include "sim/SimCodec.h"

#include <cstdio>
#include <iterator>

namespace sim {

namespace {

// Only the device's low four bits are kept, so device 17 encodes like device 1; a command value of
// 1 with device 3 gives 0x13.
std::uint8_t commandByte(Command command, int device)
{
    return static_cast<std::uint8_t>((static_cast<int>(command) << 4) | (device & 0x0F));
}

// Knobs run in rows of four: the letter comes from knob % 4 and the digit from knob / 4, so knob 5
// gives "knob B2"; meant for knobs 0..11.
std::string knobName(int knob)
{
    std::string name = "knob ";
    name += static_cast<char>('A' + knob % 4);
    name += static_cast<char>('1' + knob / 4);
    return name;
}

// Printable ASCII is shown quoted, anything else as two hex digits, e.g. 0x07 gives "0x07".
std::string printable(std::uint8_t byte)
{
    if (byte >= 0x20 && byte < 0x7F) {
        return std::string("'") + static_cast<char>(byte) + "'";
    }
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
    return buffer;
}

// Quoted, with each non-printable byte shown as '?' so control bytes never reach a log line.
std::string text(const std::uint8_t* data, std::size_t count)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < count; ++i) {
        out += (data[i] >= 0x20 && data[i] < 0x7F) ? static_cast<char>(data[i]) : '?';
    }
    return out + "\"";
}

std::string kindName(std::uint8_t kind)
{
    return kind == kKindStored ? "stored" : kind == kKindEditBuffer ? "edit buffer" : "unknown kind";
}

// Name of the value a (mid, low) byte belongs to, with the byte's position
// inside it, e.g. "knob B2 display name[3]".
std::string fieldName(std::uint8_t mid, std::uint8_t low)
{
    // The position is counted from the start of the named value, not from the address.
    auto at = [](const char* what, int position) { return std::string(what) + "[" + std::to_string(position) + "]"; };
    if (mid == 0x00) {
        // Template common bytes 0..12 are the template name and 13..24 the VSTi name, so low 15
        // gives "VSTi name[2]".
        if (low <= 12) return at("template name", low);
        if (low <= 24) return at("VSTi name", low - 13);
        if (low == 25) return "control type";
        if (low == 26) return "reserved byte";
        return "unknown template field";
    }
    if (mid >= 0x10 && mid <= 0x1B) {
        const std::string knob = knobName(mid - 0x10) + " ";
        // Knob blocks: bytes 0..8 remote number, 9..23 display name, then CC and format; low 12 of
        // mid 0x11 gives "knob B1 display name[3]".
        if (low <= 8) return knob + at("remote number", low);
        if (low <= 23) return knob + at("display name", low - 9);
        if (low == 24) return knob + "CC number";
        if (low == 25) return knob + "display format";
        return knob + "unknown field";
    }
    if (mid == 0x20 && low == 0x00) return "current template";
    if (mid == 0x22 && low == 0x00) return "store";
    if (mid == 0x23 && low == 0x00) return "bank edit flag";
    if (mid == 0x50 && low == 0x00) return "instrument name";
    if (mid == 0x51 && low == 0x00) return "all parameter identifiers";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "address %02X %02X", mid, low);
    return buffer;
}

} // namespace

std::uint8_t bulkChecksum(const std::uint8_t* from, std::size_t count)
{
    // The checksum is the negated sum masked to seven bits, so that sum plus checksum has its low
    // seven bits zero, which is what parseMessage tests. Bytes summing to 0x85 give 0x7B, and 0x85
    // + 0x7B = 0x100.
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += from[i];
    }
    return static_cast<std::uint8_t>((0u - sum) & 0x7F);
}

Bytes makeParamChange(int device, const std::uint8_t model[2], std::uint8_t mid, std::uint8_t low,
                      const std::uint8_t* data, std::size_t count)
{
    // Parameter changes carry no count and no checksum: a fixed eight-byte head, the data as
    // given, then F7.
    const std::uint8_t head[] = {kSysExStart, kMaker, commandByte(Command::ParamChange, device), model[0], model[1],
                                 0x01, mid, low};
    Bytes out(std::begin(head), std::end(head));
    out.reserve(sizeof head + count + 1);
    out.insert(out.end(), data, data + count);
    out.push_back(kSysExEnd);
    return out;
}

Bytes makeBulk(int device, const std::uint8_t model[2], std::uint8_t ah, std::uint8_t am, std::uint8_t al,
               const std::uint8_t* data, std::size_t count)
{
    // The count is split into two seven-bit bytes, high first, so 130 data bytes give 0x01 0x02
    // and the largest count that fits is 16383.
    const std::uint8_t head[] = {kSysExStart,
                                 kMaker,
                                 commandByte(Command::BulkDump, device),
                                 model[0],
                                 model[1],
                                 static_cast<std::uint8_t>((count >> 7) & 0x7F),
                                 static_cast<std::uint8_t>(count & 0x7F),
                                 ah,
                                 am,
                                 al};
    Bytes out(std::begin(head), std::end(head));
    out.reserve(sizeof head + count + 2);
    out.insert(out.end(), data, data + count);
    // The checksum covers everything from the count bytes (index 5) through the data, the same
    // range parseMessage sums.
    out.push_back(bulkChecksum(out.data() + 5, out.size() - 5));
    out.push_back(kSysExEnd);
    return out;
}

Bytes makeBulkRequest(int device, std::uint8_t kind, int templateIndex)
{
    // A bulk request always carries the editor's model; the template index is masked to seven
    // bits.
    return {kSysExStart, kMaker, commandByte(Command::BulkRequest, device), kModelEditor[0], kModelEditor[1],
            0x0E, kind, static_cast<std::uint8_t>(templateIndex & 0x7F), kSysExEnd};
}

Bytes makeParamRequest(int device, std::uint8_t mid, std::uint8_t low)
{
    return {kSysExStart, kMaker, commandByte(Command::ParamRequest, device), kModelEditor[0], kModelEditor[1],
            0x01, mid, low, kSysExEnd};
}

Bytes makeAck(int device)
{
    // The acknowledgement has no model bytes, only 0x02 after the command byte; parseMessage
    // handles it before reading a model.
    return {kSysExStart, kMaker, commandByte(Command::BulkAck, device), 0x02, kSysExEnd};
}

// valid only means the bytes fit the command's layout; for dumps the caller must also look at
// countOk and checksumOk. data points into the caller's buffer, which must outlive the result.
Parsed parseMessage(const std::uint8_t* bytes, std::size_t length)
{
    Parsed p;
    if (bytes == nullptr || length < 4 || bytes[0] != kSysExStart || bytes[length - 1] != kSysExEnd) {
        p.problem = "not a complete System Exclusive message";
        return p;
    }
    // Every byte between F0 and F7 must be a data byte below 0x80.
    for (std::size_t i = 1; i + 1 < length; ++i) {
        if (bytes[i] & 0x80) {
            p.problem = "status byte inside the message";
            return p;
        }
    }
    if (bytes[1] != kMaker) {
        p.problem = "another maker's message";
        return p;
    }
    p.command = static_cast<Command>(bytes[2] >> 4);
    p.device = bytes[2] & 0x0F;
    if (p.command == Command::BulkAck) {
        p.valid = bytes[3] == 0x02;
        if (!p.valid) p.problem = "unknown command";
        return p;
    }
    if (length < 5) {
        p.problem = "too short";
        return p;
    }
    p.model[0] = bytes[3];
    p.model[1] = bytes[4];
    switch (p.command) {
    case Command::ParamChange:
    case Command::ParamRequest:
    case Command::BulkRequest:
        // Nine bytes is F0, maker, command, two model bytes, three address bytes and F7; any data
        // sits between index 8 and the final byte, hence length - 9. Requests must carry no data.
        if (length < 9) {
            p.problem = "too short";
            return p;
        }
        p.ah = bytes[5];
        p.am = bytes[6];
        p.al = bytes[7];
        p.data = bytes + 8;
        p.dataLength = length - 9;
        if (p.command != Command::ParamChange && p.dataLength != 0) {
            p.problem = "unexpected bytes after the address";
            return p;
        }
        p.valid = true;
        return p;
    case Command::BulkDump: {
        // Twelve bytes is the ten-byte head, the checksum and F7 with no data at all.
        if (length < 12) {
            p.problem = "bulk dump too short";
            return p;
        }
        const std::size_t count = (std::size_t(bytes[5]) << 7) | bytes[6];
        p.ah = bytes[7];
        p.am = bytes[8];
        p.al = bytes[9];
        p.data = bytes + 10;
        p.dataLength = length - 12;
        p.countOk = count == p.dataLength;
        unsigned sum = 0;
        // Sums from the count bytes through the checksum byte; with a right checksum the low seven
        // bits come out zero.
        for (std::size_t i = 5; i + 1 < length; ++i) {
            sum += bytes[i];
        }
        p.checksumOk = (sum & 0x7F) == 0;
        // A dump with a wrong count or checksum is still returned as valid, so callers can say
        // what is damaged.
        p.valid = true;
        return p;
    }
    default:
        p.problem = "unknown command";
        return p;
    }
}

bool hasModel(const Parsed& message, const std::uint8_t model[2])
{
    return message.model[0] == model[0] && message.model[1] == model[1];
}

std::string hexBytes(const std::uint8_t* bytes, std::size_t length)
{
    // Upper-case pairs separated by single spaces, with none leading or trailing: {0xF0, 0x43}
    // gives "F0 43".
    std::string out;
    out.reserve(length * 3);
    char buffer[4];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(buffer, sizeof buffer, i ? " %02X" : "%02X", bytes[i]);
        out += buffer;
    }
    return out;
}

std::string describeMessage(const std::uint8_t* bytes, std::size_t length)
{
    // Active sensing is a lone status byte, not System Exclusive, so it is recognised before
    // parsing.
    if (length == 1 && bytes[0] == 0xFE) {
        return "active sensing";
    }
    const Parsed p = parseMessage(bytes, length);
    if (!p.valid) {
        return "unreadable: " + p.problem;
    }
    std::string from;
    // Only messages carrying neither known model are marked; the acknowledgement has no model to
    // judge.
    if (p.command != Command::BulkAck) {
        from = hasModel(p, kModelEditor) ? "" : hasModel(p, kModelKeyboard) ? "" : " (foreign model)";
    }
    switch (p.command) {
    case Command::BulkAck:
        return "bulk acknowledgement";
    case Command::BulkRequest:
        if (p.ah == 0x0E) {
            return "bulk request: " + kindName(p.am) + " template " + std::to_string(p.al + 1) + from;
        }
        return "bulk request for an unknown address" + from;
    case Command::ParamRequest:
        return "parameter request: " + fieldName(p.am, p.al) + from;
    case Command::ParamChange: {
        std::string what = "parameter change: " + fieldName(p.am, p.al);
        if (p.am == 0x22 && p.al == 0x00) {
            return what + from;
        }
        // Current template and bank edit flag are numbers; "(none)" shows when the change carries
        // no byte.
        if (p.am == 0x20 || p.am == 0x23) {
            return what + " = " + (p.dataLength ? std::to_string(p.data[0]) : std::string("(none)")) + from;
        }
        // A single byte in a name field is shown as a character, while template bytes 25 and up
        // and knob bytes 24 and up (CC number, display format) are shown as numbers.
        if (p.dataLength == 1 && !(p.am == 0x00 && p.al >= 25) && !(p.am >= 0x10 && p.al >= 24)) {
            return what + " = " + printable(p.data[0]) + from;
        }
        if (p.dataLength == 1) {
            return what + " = " + std::to_string(p.data[0]) + from;
        }
        return what + " = " + text(p.data, p.dataLength) + from;
    }
    case Command::BulkDump: {
        std::string what;
        if (p.ah == 0x0E || p.ah == 0x0F) {
            what = std::string(p.ah == 0x0E ? "bulk header: " : "bulk footer: ") + kindName(p.am) + " template " +
                   std::to_string(p.al + 1);
        } else if (p.ah == 0x01 && p.am == 0x00) {
            // At most the first 13 bytes of the common block are shown, the template name.
            what = "bulk block: template common " + text(p.data, p.dataLength < 13 ? p.dataLength : 13);
        } else if (p.ah == 0x01 && p.am >= 0x10 && p.am <= 0x1B) {
            what = "bulk block: " + knobName(p.am - 0x10);
        } else if (p.ah == 0x11 && p.am == 0x00 && p.al == 0x00) {
            what = "store to flash";
        } else {
            what = "bulk dump to an unknown address";
        }
        // The damage marks are appended rather than replacing the text, so a refused dump still
        // says what it was.
        if (!p.countOk) what += " [byte count wrong]";
        if (!p.checksumOk) what += " [checksum wrong]";
        return what + from;
    }
    }
    return "unknown";
}

} // namespace sim
