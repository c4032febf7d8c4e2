/*
 * Simulates the keyboard for an editor and a DAW host. receive splits incoming bytes into whole
 * System Exclusive messages and passes loose channel bytes on the DAW-remote port to m_daw.
 * handleMessage logs each message, applies the counting faults, and routes it either to the DAW
 * handler or to the editor's bulk-dump, parameter-change and request handlers. These handlers
 * share the stored templates, the edit buffers, the current template, the bank edit flag and the
 * dump being received in m_incoming. Replies pass through send, which applies the output faults
 * and collects them in the vector each public method returns. Public methods take m_lock; the
 * private handlers run under it.
 */
#include "sim/KeyboardSim.h"

#include <algorithm>
#include <charconv>

namespace sim {

namespace {

std::string kindText(std::uint8_t kind)
{
    // Any kind other than kKindStored reads as "edit buffer".
    return kind == kKindStored ? "stored" : "edit buffer";
}

std::string blockName(int block)
{
    // Block 0 is the common block and blocks 1 to 12 are knobs: block 6 is knob index 5, "B2".
    if (block == 0) return "common";
    std::string name = "knob ";
    name += static_cast<char>('A' + (block - 1) % 4);
    name += static_cast<char>('1' + (block - 1) / 4);
    return name;
}

bool validTemplate(int t)
{
    return t >= 0 && t < kTemplateCount;
}

} // namespace

// Only the low four bits of the device number are kept, so 17 becomes 1.
KeyboardSim::KeyboardSim(int deviceNumber) : m_device(deviceNumber & 0x0F) {}

void KeyboardSim::setFaults(const SimFaults& faults)
{
    std::lock_guard guard(m_lock);
    m_faults = faults;
    // Counting faults count from the moment they are set.
    m_faultBase = m_stats.messagesIn;
}

SimFaults KeyboardSim::faults() const
{
    std::lock_guard guard(m_lock);
    return m_faults;
}

void KeyboardSim::setLogSink(LogSink sink)
{
    std::lock_guard guard(m_lock);
    m_log = std::move(sink);
}

void KeyboardSim::setFlashHandler(std::function<void()> handler)
{
    std::lock_guard guard(m_lock);
    m_flash = std::move(handler);
}

void KeyboardSim::setWireLog(LogSink sink)
{
    std::lock_guard guard(m_lock);
    m_wireLog = std::move(sink);
}

void KeyboardSim::log(const std::string& line) const
{
    // Takes no lock; in the code shown, each caller already holds m_lock.
    if (m_log) m_log(line);
}

void KeyboardSim::note(const std::string& text) const
{
    // The string is not built when no sink is set.
    if (m_log) log("--- " + text);
}

std::vector<SimOutput> KeyboardSim::receive(int port, const std::uint8_t* bytes, std::size_t length)
{
    std::lock_guard guard(m_lock);
    std::vector<SimOutput> out;
    // A null buffer or a zero length returns no output.
    if (bytes == nullptr) return out;
    std::size_t i = 0;
    while (i < length) {
        if (bytes[i] != kSysExStart) {
            // Real-time bytes pass silently; anything else outside a message
            // is noise worth a line in the log, except on the DAW-remote
            // port, where the host lights the button lamps with notes.
            std::size_t j = i;
            while (j < length && bytes[j] != kSysExStart) ++j;
            // Bytes from 0xF8 up are real-time; a run made only of these is not logged.
            bool onlyRealtime = true;
            for (std::size_t k = i; k < j; ++k) onlyRealtime = onlyRealtime && bytes[k] >= 0xF8;
            if (port == daw::kDawRemotePort) {
                // Channel bytes on the DAW-remote port go to m_daw as one span, up to the next F0,
                // whether or not they are logged.
                m_daw.applyChannelBytes(bytes + i, j - i);
                if (m_log && !onlyRealtime) {
                    log("in  p" + std::to_string(port) + " " + hexBytes(bytes + i, j - i) + " | " +
                        daw::describe(bytes + i, j - i));
                }
                i = j;
                continue;
            }
            if (!onlyRealtime) {
                ++m_stats.ignored;
                log("in  p" + std::to_string(port) + " " + hexBytes(bytes + i, j - i) + " | ignored: not System Exclusive");
            }
            i = j;
            continue;
        }
        // The scan stops at F7 or at a new F0; stopping at F0 keeps an unfinished message from
        // swallowing the next one.
        std::size_t end = i + 1;
        while (end < length && bytes[end] != kSysExEnd && bytes[end] != kSysExStart) ++end;
        if (end < length && bytes[end] == kSysExEnd) {
            // The length passed on covers both F0 and F7.
            handleMessage(port, bytes + i, end - i + 1, out);
            i = end + 1;
        } else {
            ++m_stats.ignored;
            if (port == daw::kDawRemotePort) ++m_daw.rejected;
            log("in  p" + std::to_string(port) + " " + hexBytes(bytes + i, end - i) + " | ignored: message without F7");
            // i is left at the stopping F0, so the next loop starts a new message there; at the
            // end of the buffer the loop simply ends.
            i = end;
        }
    }
    return out;
}

void KeyboardSim::handleMessage(int port, const std::uint8_t* bytes, std::size_t length, std::vector<SimOutput>& out)
{
    // Every message is counted before the fault checks, so an ignored message still counts toward
    // heard.
    ++m_stats.messagesIn;
    // An extension message goes to the DAW handler on any port.
    const bool forDaw = port == daw::kDawRemotePort || isExtensionMessage(bytes, length);
    if (m_log) log("in  p" + std::to_string(port) + " " + hexBytes(bytes, length) + " | " +
                   (forDaw ? daw::describe(bytes, length) : describeMessage(bytes, length)));
    if (m_wireLog) m_wireLog("in " + hexBytes(bytes, length));
    // The first message after setFaults has heard 1. With silentAfter 3, messages 1 to 3 are
    // handled and later ones are ignored. With ignoreEvery 2, the 2nd, 4th and later even messages
    // are ignored.
    const int heard = m_stats.messagesIn - m_faultBase;
    if (m_faults.silentAfter && heard > m_faults.silentAfter) {
        ++m_stats.ignored;
        note("ignored by fault silent-after=" + std::to_string(m_faults.silentAfter));
        return;
    }
    if (m_faults.ignoreEvery && heard % m_faults.ignoreEvery == 0) {
        ++m_stats.ignored;
        note("ignored by fault drop-every=" + std::to_string(m_faults.ignoreEvery));
        return;
    }
    if (forDaw) {
        handleDawMessage(port, bytes, length, out);
        return;
    }
    const Parsed p = parseMessage(bytes, length);
    if (!p.valid) {
        ++m_stats.ignored;
        note("ignored: " + p.problem);
        return;
    }
    if (p.command == Command::BulkAck) {
        ++m_stats.ignored;
        note("ignored: acknowledgements are the keyboard's to send");
        return;
    }
    if (!hasModel(p, kModelEditor)) {
        ++m_stats.ignored;
        note("ignored: not addressed to this model");
        return;
    }
    // Everything of the editor's protocol is taken on the communication port
    // only, so an editor that opened the wrong port finds out instead of half
    // working.
    if (port != kCommunicationPort) {
        ++m_stats.ignored;
        note("ignored: the keyboard takes editor messages on port " + std::to_string(kCommunicationPort) +
             " only, not on port " + std::to_string(port));
        return;
    }
    // The snapshot is taken only while the DAW link is active. Only the two commands that can
    // change templates hand it to reportChanges.
    const Reported before = m_dawActive ? reported() : Reported{};
    switch (p.command) {
    case Command::BulkDump:
        handleBulk(port, p, out);
        reportChanges(before, out);
        break;
    case Command::ParamChange:
        handleParamChange(port, p, out);
        reportChanges(before, out);
        break;
    case Command::ParamRequest:
        handleParamRequest(port, p, out);
        break;
    case Command::BulkRequest:
        handleBulkRequest(port, p, out);
        break;
    default:
        ++m_stats.ignored;
        note("ignored: unknown command");
        break;
    }
}

void KeyboardSim::handleBulkRequest(int port, const Parsed& p, std::vector<SimOutput>& out)
{
    // Only a request at 0E with a known kind and template index is answered.
    if (p.ah != 0x0E || (p.am != kKindStored && p.am != kKindEditBuffer) || !validTemplate(p.al)) {
        ++m_stats.ignored;
        note("ignored: bulk request for an address the keyboard does not have");
        return;
    }
    const SimTemplate& t = p.am == kKindStored ? m_stored[p.al] : m_editBuffers[p.al];
    // The dump goes out as header 0E, the common block at 01 00 00, knob blocks at 01 10 00 to 01
    // 1B 00, then footer 0F. Each part counts as a bulk dump for the corrupt-checksum fault, but
    // dumpsSent counts the whole dump once.
    send(port, makeBulk(m_device, kModelKeyboard, 0x0E, p.am, p.al, nullptr, 0), true, out);
    for (int block = 0; block <= kKnobCount; ++block) {
        const std::uint8_t mid = block == 0 ? 0x00 : static_cast<std::uint8_t>(0x10 + block - 1);
        send(port,
             makeBulk(m_device, kModelKeyboard, 0x01, mid, 0x00, t.image().data() + SimTemplate::blockOffset(block),
                      SimTemplate::blockSize(block)),
             true, out);
    }
    send(port, makeBulk(m_device, kModelKeyboard, 0x0F, p.am, p.al, nullptr, 0), true, out);
    ++m_stats.dumpsSent;
}

void KeyboardSim::handleBulk(int port, const Parsed& p, std::vector<SimOutput>& out)
{
    // Store to flash: a bulk dump with no data at 11 00 00.
    if (p.ah == 0x11 && p.am == 0x00 && p.al == 0x00) {
        // An undamaged store command carries no data; a damaged one is refused without changing
        // the flash count.
        if (!p.checksumOk || !p.countOk || p.dataLength != 0) {
            ++m_stats.ignored;
            note("store to flash refused: damaged message");
            return;
        }
        ++m_flashCount;
        note("templates stored to flash (" + std::to_string(m_flashCount) + ")");
        // The handler is called while m_lock is held.
        if (m_flash) m_flash();
        return;
    }
    const bool headerOrFooter = (p.ah == 0x0E || p.ah == 0x0F);
    if (headerOrFooter) {
        if ((p.am != kKindStored && p.am != kKindEditBuffer) || !validTemplate(p.al)) {
            ++m_stats.ignored;
            note("ignored: bulk header or footer for an address the keyboard does not have");
            return;
        }
        if (!p.checksumOk || !p.countOk || p.dataLength != 0) {
            // A damaged footer only records damage in an open dump that has none yet, then falls
            // through to the footer step below, which refuses the dump.
            if (p.ah == 0x0E) {
                // A damaged header still opens a dump, so that its blocks are
                // not taken for those of the previous one; it can never be
                // acknowledged.
                m_incoming = Incoming{};
                m_incoming.active = true;
                m_incoming.kind = p.am;
                m_incoming.templateIndex = p.al;
                m_incoming.damage = "header damaged";
            } else if (m_incoming.active && m_incoming.damage.empty()) {
                m_incoming.damage = "footer damaged";
            }
            // A damaged header returns here, so the header step below cannot clear the damage it
            // recorded.
            if (p.ah == 0x0E) return;
        }
    }
    if (p.ah == 0x0E) {
        // A dump that is still open when a new header arrives is counted as rejected.
        if (m_incoming.active) {
            note("dump of " + kindText(m_incoming.kind) + " template " + std::to_string(m_incoming.templateIndex + 1) +
                 " abandoned: a new header came before its footer");
            ++m_stats.dumpsRejected;
        }
        m_incoming = Incoming{};
        m_incoming.active = true;
        m_incoming.kind = p.am;
        m_incoming.templateIndex = p.al;
        // The incoming copy starts from the template's current contents; the footer still requires
        // all thirteen blocks.
        m_incoming.data = p.am == kKindStored ? m_stored[p.al] : m_editBuffers[p.al];
        return;
    }
    if (p.ah == 0x01) {
        if (!m_incoming.active) {
            ++m_stats.ignored;
            note("ignored: template block outside a dump");
            return;
        }
        int block = -1;
        // Block addresses map 01 00 00 to block 0 and 01 10 00 to 01 1B 00 to blocks 1 to 12; any
        // other middle byte, or a low byte other than 00, is unknown.
        if (p.am == 0x00) block = 0;
        if (p.am >= 0x10 && p.am <= 0x1B) block = p.am - 0x10 + 1;
        if (block < 0 || p.al != 0x00) {
            // Only the first damage is kept. The dump stays open so that its footer closes it and
            // refuses it.
            if (m_incoming.damage.empty()) m_incoming.damage = "block at an unknown address";
            return;
        }
        const std::string name = blockName(block) + " block";
        if (!p.checksumOk) {
            if (m_incoming.damage.empty()) m_incoming.damage = name + " checksum wrong";
            return;
        }
        if (!p.countOk || p.dataLength != std::size_t(SimTemplate::blockSize(block))) {
            if (m_incoming.damage.empty()) m_incoming.damage = name + " has the wrong length";
            return;
        }
        std::copy(p.data, p.data + p.dataLength, m_incoming.data.image().begin() + SimTemplate::blockOffset(block));
        // The reserved byte is forced to zero after every block copy, whatever the dump carried.
        m_incoming.data.image()[kReservedOffset] = 0;
        // One bit per block, so all thirteen blocks give 0x1FFF.
        m_incoming.blocksSeen |= 1u << block;
        return;
    }
    if (p.ah == 0x0F) {
        if (!m_incoming.active) {
            ++m_stats.ignored;
            note("ignored: bulk footer without a header");
            return;
        }
        // The dump is taken out and reset first, so every footer closes it, whether it is accepted
        // or refused.
        Incoming in = std::move(m_incoming);
        m_incoming = Incoming{};
        const std::string what = kindText(in.kind) + " template " + std::to_string(in.templateIndex + 1);
        std::string problem = in.damage;
        if (problem.empty() && (p.am != in.kind || p.al != in.templateIndex)) {
            problem = "footer names another template than the header";
        }
        if (problem.empty() && in.blocksSeen != 0x1FFFu) {
            // Names the lowest-numbered missing block.
            for (int b = 0; b <= kKnobCount; ++b) {
                if (!(in.blocksSeen & (1u << b))) {
                    problem = blockName(b) + " block missing";
                    break;
                }
            }
        }
        if (!problem.empty()) {
            ++m_stats.dumpsRejected;
            note("dump of " + what + " refused: " + problem);
            return;
        }
        if (in.kind == kKindStored) {
            m_stored[in.templateIndex] = in.data;
        } else {
            // The bank edit flag is raised only when the edit buffer actually changes.
            if (!(m_editBuffers[in.templateIndex] == in.data)) m_bankEditFlag = 1;
            m_editBuffers[in.templateIndex] = in.data;
        }
        ++m_stats.dumpsAccepted;
        note("dump of " + what + " taken in: \"" + in.data.templateName() + "\"");
        // Under no-ack the dump is still taken in; only the reply is held back.
        if (m_faults.noAck) {
            note("acknowledgement withheld by fault no-ack");
            return;
        }
        // The acknowledgement is not counted as a bulk dump for the corrupt-checksum fault.
        send(port, makeAck(m_device), false, out);
        return;
    }
    ++m_stats.ignored;
    note("ignored: bulk dump to an address the keyboard does not have");
}

void KeyboardSim::handleParamChange(int port, const Parsed& p, std::vector<SimOutput>& out)
{
    // Only parameters under address 01 are handled.
    if (p.ah != 0x01) {
        ++m_stats.ignored;
        note("ignored: parameter change outside the template area");
        return;
    }
    // 01 22 00 copies every edit buffer into the stored templates and clears the flag, with no
    // reply.
    if (p.am == 0x22 && p.al == 0x00) {
        m_stored = m_editBuffers;
        m_bankEditFlag = 0;
        note("edit buffers stored");
        return;
    }
    if (p.am == 0x20 && p.al == 0x00) {
        // A selection must carry exactly one byte naming a valid template.
        if (p.dataLength != 1 || !validTemplate(p.data[0])) {
            ++m_stats.ignored;
            note("ignored: template number out of range");
            return;
        }
        m_current = p.data[0];
        ++m_stats.paramChanges;
        // The keyboard confirms every selection by reporting it back.
        sendParam(port, 0x20, 0x00, p.data, 1, out);
        return;
    }
    // offsetOf gives a negative value for an address with no parameter.
    const int offset = SimTemplate::offsetOf(p.am, p.al);
    if (offset < 0 || p.dataLength == 0) {
        ++m_stats.ignored;
        note(offset < 0 ? "ignored: no such parameter" : "ignored: parameter change without a value");
        return;
    }
    // A value never spills into the next block.
    const int blockEnd = p.am == 0x00 ? kCommonBlockSize : SimTemplate::offsetOf(p.am, 0) + kKnobBlockSize;
    // The common block ends at kCommonBlockSize; a knob block ends kKnobBlockSize bytes after its
    // own start.
    if (offset + int(p.dataLength) > blockEnd) {
        ++m_stats.ignored;
        note("ignored: value runs past the end of its block");
        return;
    }
    // Changes go to the current template's edit buffer, never to the stored copy.
    SimTemplate& t = m_editBuffers[m_current];
    // Every byte is checked before any is written, so a rejected change leaves the template
    // untouched. The common block's control type and a knob's display format accept only 0 or 1.
    for (std::size_t i = 0; i < p.dataLength; ++i) {
        const int at = offset + int(i);
        // The image holds the common block followed by knob blocks of kKnobBlockSize, so this
        // gives the byte's place within its knob block.
        const int inBlock = p.am == 0x00 ? at : (at - kCommonBlockSize) % kKnobBlockSize;
        const bool flag = p.am == 0x00 ? inBlock == kControlTypeOffset : inBlock == kDisplayFormatOffset;
        if (flag && p.data[i] > 1) {
            ++m_stats.ignored;
            note("ignored: value " + std::to_string(p.data[i]) + " out of range 0..1");
            return;
        }
    }
    for (std::size_t i = 0; i < p.dataLength; ++i) {
        const int at = offset + int(i);
        // The reserved byte of the common block is never written.
        if (!(p.am == 0x00 && at == kReservedOffset)) t.image()[at] = p.data[i];
    }
    ++m_stats.paramChanges;
    m_bankEditFlag = 1;
}

void KeyboardSim::handleParamRequest(int port, const Parsed& p, std::vector<SimOutput>& out)
{
    std::uint8_t value = 0;
    // 01 20 00 reads the current template and 01 23 00 reads the bank edit flag; any other known
    // address reads one byte of the current edit buffer. The reply is always a single byte.
    if (p.ah == 0x01 && p.am == 0x20 && p.al == 0x00) {
        value = static_cast<std::uint8_t>(m_current);
    } else if (p.ah == 0x01 && p.am == 0x23 && p.al == 0x00) {
        value = static_cast<std::uint8_t>(m_bankEditFlag);
    } else if (p.ah == 0x01 && SimTemplate::offsetOf(p.am, p.al) >= 0) {
        value = m_editBuffers[m_current].image()[SimTemplate::offsetOf(p.am, p.al)];
    } else {
        ++m_stats.ignored;
        note("ignored: request for a parameter the keyboard does not have");
        return;
    }
    sendParam(port, p.am, p.al, &value, 1, out);
}

void KeyboardSim::sendParam(int port, std::uint8_t mid, std::uint8_t low, const std::uint8_t* data, std::size_t count,
                            std::vector<SimOutput>& out)
{
    send(port, makeParamChange(m_device, kModelKeyboard, mid, low, data, count), false, out);
}

void KeyboardSim::send(int port, Bytes bytes, bool isBulkDump, std::vector<SimOutput>& out)
{
    // m_answers counts every reply, dropped ones included, and drives the truncate and drop
    // faults; m_bulkSent counts only bulk-dump parts.
    ++m_answers;
    std::string applied;
    if (isBulkDump) {
        ++m_bulkSent;
        if (m_faults.corruptChecksumEvery && m_bulkSent % m_faults.corruptChecksumEvery == 0) {
            // Flips the lowest bit of the byte just before F7.
            bytes[bytes.size() - 2] ^= 0x01;
            applied = "checksum corrupted by fault corrupt-checksum=" + std::to_string(m_faults.corruptChecksumEvery);
        }
    }
    // applied keeps only the text of the last fault applied, though every earlier fault still
    // changed the bytes.
    if (m_faults.wrongModel && bytes.size() > 5 && (bytes[2] >> 4) != 0x6) {
        bytes[3] = kModelEditor[0];
        bytes[4] = kModelEditor[1];
        applied = "model bytes changed by fault wrong-model";
    }
    if (m_faults.truncateEvery && m_answers % m_faults.truncateEvery == 0 && bytes.size() > 2) {
        // Removes the byte just before F7, so the message stays closed but is one byte short.
        bytes.erase(bytes.end() - 2);
        applied = "cut short by fault truncate=" + std::to_string(m_faults.truncateEvery);
    }
    bool dropped = false;
    // silent takes precedence over drop-every; both still log the message below.
    if (m_faults.silent) {
        dropped = true;
        applied = "not sent: fault silent";
    } else if (m_faults.dropEvery && m_answers % m_faults.dropEvery == 0) {
        dropped = true;
        applied = "lost by fault drop=" + std::to_string(m_faults.dropEvery);
    }
    // The message is logged even when it is dropped, with the fault in brackets.
    if (m_log) log("out p" + std::to_string(port) + " " + hexBytes(bytes.data(), bytes.size()) + " | " +
        (port == daw::kDawRemotePort ? daw::describe(bytes.data(), bytes.size()) : describeMessage(bytes.data(), bytes.size())) +
        (applied.empty() ? "" : " [" + applied + "]"));
    if (dropped) return;
    ++m_stats.messagesOut;
    out.push_back(SimOutput{port, std::move(bytes)});
}

std::vector<SimOutput> KeyboardSim::activeSensing()
{
    std::lock_guard guard(m_lock);
    // With noActiveSensing set, the tick sends nothing.
    if (m_faults.noActiveSensing) return {};
    return {SimOutput{kActiveSensePort, Bytes{0xFE}}};
}

std::vector<SimOutput> KeyboardSim::userSelectTemplate(int templateIndex)
{
    std::lock_guard guard(m_lock);
    std::vector<SimOutput> out;
    if (!validTemplate(templateIndex)) return out;
    const Reported before = m_dawActive ? reported() : Reported{};
    m_current = templateIndex;
    note("template " + std::to_string(templateIndex + 1) + " selected on the keyboard");
    const std::uint8_t value = static_cast<std::uint8_t>(templateIndex);
    // A selection made on the keyboard is reported on the communication port, the same way an
    // editor's selection is echoed.
    sendParam(kCommunicationPort, 0x20, 0x00, &value, 1, out);
    reportChanges(before, out);
    return out;
}

std::vector<SimOutput> KeyboardSim::userStore()
{
    std::lock_guard guard(m_lock);
    std::vector<SimOutput> out;
    m_stored = m_editBuffers;
    m_bankEditFlag = 0;
    note("edit buffers stored on the keyboard");
    // Reports the store as 01 22 00 with no data.
    sendParam(kCommunicationPort, 0x22, 0x00, nullptr, 0, out);
    return out;
}

std::vector<SimOutput> KeyboardSim::userEditKnob(int knob, const std::string& field, const std::string& value,
                                              std::string* error)
{
    std::lock_guard guard(m_lock);
    std::vector<SimOutput> out;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::vector<SimOutput>{};
    };
    if (knob < 0 || knob >= kKnobCount) return fail("the knob must be A1 .. D3");
    const Reported before = m_dawActive ? reported() : Reported{};
    SimTemplate& t = m_editBuffers[m_current];
    const std::uint8_t mid = static_cast<std::uint8_t>(0x10 + knob);
    // The whole value must be a decimal number from 0 to maximum, so "12a" and "-1" are refused.
    auto number = [&](int maximum, int& into) {
        int n = -1;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec != std::errc() || end != value.data() + value.size() || n < 0 || n > maximum) return false;
        into = n;
        return true;
    };
    if (field == "cc" || field == "format") {
        const bool cc = field == "cc";
        int n = 0;
        if (!number(127, n)) return fail("the " + field + " value must be 0..127");
        // The template's setter can still refuse a value that passed the 0..127 test.
        if (!(cc ? t.setCcNumber(knob, n) : t.setDisplayFormat(knob, n))) return fail("the value is out of range");
        const std::uint8_t byte = static_cast<std::uint8_t>(n);
        sendParam(kCommunicationPort, mid, cc ? kCcNumberOffset : kDisplayFormatOffset, &byte, 1, out);
    } else if (field == "name") {
        // The name is reported one byte per parameter change, kDisplayNameWidth messages in all.
        t.setDisplayName(knob, value);
        const std::uint8_t* name = t.image().data() + SimTemplate::blockOffset(knob + 1) + kDisplayNameOffset;
        for (int i = 0; i < kDisplayNameWidth; ++i) {
            sendParam(kCommunicationPort, mid, static_cast<std::uint8_t>(kDisplayNameOffset + i), name + i, 1, out);
        }
    } else if (field == "remote") {
        // The remote number must be exactly kRemoteNumberWidth characters long.
        if (value.size() != std::size_t(kRemoteNumberWidth)) return fail("a remote number has 9 characters");
        t.setRemoteNumber(knob, value);
        // Reported as one change of kRemoteNumberWidth bytes at offset 0 of the knob's block.
        sendParam(kCommunicationPort, mid, 0x00, t.image().data() + SimTemplate::blockOffset(knob + 1),
                  kRemoteNumberWidth, out);
    } else {
        return fail("the field must be name, cc, format or remote");
    }
    // The flag is raised for every successful edit, without comparing old and new values.
    m_bankEditFlag = 1;
    note("knob " + std::to_string(knob + 1) + " " + field + " edited on the keyboard");
    reportChanges(before, out);
    return out;
}

SimTemplate KeyboardSim::stored(int t) const
{
    std::lock_guard guard(m_lock);
    // An index out of range returns a default template.
    return validTemplate(t) ? m_stored[t] : SimTemplate{};
}

SimTemplate KeyboardSim::editBuffer(int t) const
{
    std::lock_guard guard(m_lock);
    return validTemplate(t) ? m_editBuffers[t] : SimTemplate{};
}

bool KeyboardSim::setStored(int t, const SimTemplate& data)
{
    std::lock_guard guard(m_lock);
    if (!validTemplate(t)) return false;
    m_stored[t] = data;
    return true;
}

bool KeyboardSim::setEditBuffer(int t, const SimTemplate& data)
{
    std::lock_guard guard(m_lock);
    if (!validTemplate(t)) return false;
    m_editBuffers[t] = data;
    return true;
}

int KeyboardSim::currentTemplate() const
{
    std::lock_guard guard(m_lock);
    return m_current;
}

bool KeyboardSim::setCurrentTemplate(int t)
{
    std::lock_guard guard(m_lock);
    if (!validTemplate(t)) return false;
    m_current = t;
    return true;
}

int KeyboardSim::bankEditFlag() const
{
    std::lock_guard guard(m_lock);
    return m_bankEditFlag;
}

void KeyboardSim::setBankEditFlag(int flag)
{
    std::lock_guard guard(m_lock);
    // Any nonzero value is stored as 1.
    m_bankEditFlag = flag ? 1 : 0;
}

int KeyboardSim::flashCount() const
{
    std::lock_guard guard(m_lock);
    return m_flashCount;
}

SimStats KeyboardSim::stats() const
{
    std::lock_guard guard(m_lock);
    return m_stats;
}

} // namespace sim
