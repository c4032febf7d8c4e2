/*
 * Helpers for core tests that run the extension module under the emulated host. startWith must
 * come first, because it plugs in the keyboard, starts the host and sets m_keyboard and m_host,
 * which every other helper uses. takeSent drains what the extension wrote to the keyboard's
 * virtual port and cuts it into F0…F7 messages. Sent's readers then decode those messages with the
 * extension's own parsers. keyboardSends and turnKnob inject bytes into the same port, and
 * syncCore waits on a traced marker until the core has caught up.
 */
#include "tests/extension/CoreFixture.h"

namespace coretest {

namespace {

// Removes trailing spaces only, so "Q2:  " becomes "Q2:". A text of nothing but spaces becomes
// empty, because npos erases from 0.
std::string trimmed(std::string text)
{
    const auto end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

} // namespace

// Messages that do not parse as instrument names are skipped, and the order in which they were
// sent is kept.
std::vector<std::string> Sent::instrumentNames() const
{
    std::vector<std::string> out;
    for (const auto& m : messages)
        if (auto name = ext::ParseVstiNameMessage(m))
            out.push_back(trimmed(*name));
    return out;
}

std::vector<bool> Sent::pcModes() const
{
    std::vector<bool> out;
    for (const auto& m : messages)
        if (auto mode = ext::ParsePcModeMessage(m))
            out.push_back(*mode);
    return out;
}

// Later messages overwrite earlier ones, so the newest name for the knob wins. The result is
// nullopt when none was sent.
std::optional<std::string> Sent::name(int knob) const
{
    std::optional<std::string> out;
    for (const auto& m : messages)
        if (auto text = ext::ParseParamNameMessage(m); text && text->knob == knob)
            out = trimmed(text->text);
    return out;
}

// Only the text is trimmed. The catch flag and catch position are kept as parsed.
std::optional<ext::KnobValue> Sent::value(int knob) const
{
    std::optional<ext::KnobValue> out;
    for (const auto& m : messages)
        if (auto value = ext::ParseParamValueMessage(m); value && value->knob == knob) {
            out = *value;
            out->text = trimmed(out->text);
        }
    return out;
}

int Sent::nameCount() const
{
    int n = 0;
    for (const auto& m : messages)
        n += ext::ParseParamNameMessage(m) ? 1 : 0;
    return n;
}

int Sent::valueCount() const
{
    int n = 0;
    for (const auto& m : messages)
        n += ext::ParseParamValueMessage(m) ? 1 : 0;
    return n;
}

// Every knob needs both a name message and a value message, each empty after trimming. A knob with
// no message at all makes the display count as not blank.
bool Sent::blankDisplay() const
{
    for (int k = 0; k < ext::k_knobCount; ++k) {
        const auto n = name(k);
        const auto v = value(k);
        if (!n || !n->empty() || !v || !v->text.empty())
            return false;
    }
    return true;
}

void CoreFixture::startWith(const std::string& projectJson, const std::string& version)
{
    m_keyboard = plugKeyboard();
    ProjectDescription project;
    std::string error;
    ASSERT_TRUE(parseProject(projectJson, project, error)) << error;
    m_host = std::make_unique<EmuHost>(m_clock, m_log);
    HostOptions options;
    options.extensionPath = HOSTEMU_REAL_MODULE;
    options.application.version = version;
    options.project = project;
    std::string reason;
    ASSERT_TRUE(m_host->start(options, reason)) << reason;
    ASSERT_NE(onlyRemote(), nullptr);
    // The port is checked only after a few idle passes. The startup messages taken at the end are
    // discarded, so a test sees only what follows.
    idleSteps(3);
    ASSERT_TRUE(onlyRemote()->isOpen());
    ASSERT_TRUE(idleUntilTraced("extensionRunning"));
    idleSteps(3);
    takeSent();
}

// Each pass idles the host, sleeps 5 ms and takes the bytes written so far. Any new bytes reset
// the quiet count, so the loop ends only after three empty reads in a row.
Sent CoreFixture::takeSent()
{
    // Messages reach the port through the remote device's own thread: the
    // extension's idle has handed them over, so wait until the flow settles.
    Sent sent;
    QByteArray all;
    for (int quiet = 0; quiet < 3;) {
        m_host->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const QByteArray more = VirtualMIDIService::instance().takeWritten(m_keyboard, 1);
        quiet = more.isEmpty() ? quiet + 1 : 0;
        all.append(more);
    }
    // Bytes before an F0 are skipped. Each message runs to the next F7 inclusive, and an F0 with
    // no F7 after it ends the scan.
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (std::uint8_t(all[i]) != 0xF0)
            continue;
        const qsizetype end = all.indexOf(char(0xF7), i);
        if (end < 0)
            break;
        sent.messages.emplace_back(all.begin() + i, all.begin() + end + 1);
        i = end;
    }
    return sent;
}

void CoreFixture::keyboardSends(const ext::Message& message)
{
    VirtualMIDIService::instance().inject(m_keyboard, 1, QByteArray(reinterpret_cast<const char*>(message.data()),
                                                                    qsizetype(message.size())));
}

// The marker counts 1, 2 … 127, then 0, because 128 % 128 is 0, which keeps it a valid 7-bit data
// byte.
void CoreFixture::syncCore()
{
    // A catch reset for the group past the last knob touches nothing; the
    // core traces it after everything the keyboard sent before it.
    const int marker = ++m_marker % 128;
    keyboardSends(ext::BuildCatchResetMessage(3, {std::uint8_t(marker), 0, 0, 0}));
    ASSERT_TRUE(idleUntilTraced("catchReset 3 " + std::to_string(marker) + " 0 0 0"));
    m_host->idle();
}

// The knob goes into the low four bits of the 0xE0 status byte, so only knobs 0 to 15 fit. The
// position is the last data byte.
void CoreFixture::turnKnob(int knob, int position)
{
    VirtualMIDIService::instance().inject(m_keyboard, 1, bytes({0xE0 | knob, 0x00, position}));
}

// The first service that answers the query is used, and the result is nullptr when no service
// does.
ext::IKnobBindingReport* CoreFixture::report()
{
    for (IPluginBase* service : m_host->services()) {
        cantor::HostRef<ext::IKnobBindingReport> found = cantor::HostRef<ext::IKnobBindingReport>::query(service);
        if (found)
            return found.get(); // the service lives while the host runs
    }
    return nullptr;
}

// The binding is value-initialised, so without a report its id and name are empty and it is not
// bound.
ext::KnobBinding CoreFixture::binding(int knob)
{
    ext::KnobBinding out{};
    if (auto* r = report())
        r->getKnobBinding(knob, &out);
    return out;
}

// -1e9 stands for no project model or no such value, far outside the ranges in these projects.
double CoreFixture::hostValue(int track, const std::string& tagOrName)
{
    EmuValue* value = m_host->projectModel() ? m_host->projectModel()->findValue(track, tagOrName) : nullptr;
    return value ? value->value() : -1e9;
}

ext::Message templateName(const std::string& name)
{
    return ext::BuildTemplateNameMessage(name);
}

// Ids past k_knobCount are ignored, and knobs with no id given keep a value-initialised ParamID.
ext::Message allIDs(const std::vector<std::string>& ids)
{
    std::array<ext::ParamID, ext::k_knobCount> parsed{};
    for (std::size_t k = 0; k < parsed.size() && k < ids.size(); ++k)
        parsed[k] = ext::ParseParamID(ids[k]);
    return ext::BuildAllParamIDsMessage(parsed);
}

} // namespace coretest
