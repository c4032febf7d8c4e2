/*
 * Writes the trace file and renders each core message as one line of blank-separated fields.
 * TracingHandlers only builds the text and passes it to its sink, so the same handlers can feed
 * ExtensionTrace::line or a test's collector.
 */
#include "extension/ExtensionTrace.h"

#include <cstdlib>

namespace zeno::ext {

namespace {

std::string pathFromEnvironment()
{
    const char* path = std::getenv(ExtensionTrace::kEnvironmentVariable);
    // An unset variable gives an empty path, and the path constructor then leaves the file closed.
    return path != nullptr ? std::string(path) : std::string();
}

} // namespace

ExtensionTrace::ExtensionTrace() : ExtensionTrace(pathFromEnvironment()) {}

ExtensionTrace::ExtensionTrace(const std::string& path)
{
    // Opened for appending, so successive runs add to one file. A failed open leaves m_file null,
    // and line then drops every text.
    if (!path.empty())
        m_file = std::fopen(path.c_str(), "a");
}

ExtensionTrace::~ExtensionTrace()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void ExtensionTrace::line(const std::string& text)
{
    // The lock keeps lines from different threads from interleaving within a line.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file == nullptr)
        return;
    std::fputs(text.c_str(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

// Lines are built by appending: GCC 12 warns falsely about "literal" + string
// in optimised builds.
namespace {

// Puts one blank between parts, but only once the text is non-empty, so leading empty parts vanish
// while a later one doubles a blank: {"a", "", "b"} gives "a  b".
std::string words(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty())
            text += ' ';
        text += part;
    }
    return text;
}

} // namespace

void TracingHandlers::ReceiveTemplateVSTiName(const std::string& name)
{
    m_sink(words({"templateName", name}));
}

void TracingHandlers::ReceiveAllParamIDs(const std::array<ParamID, k_knobCount>& ids)
{
    std::string text = "allParamIDs";
    for (const auto& id : ids) {
        text += ' ';
        text += FormatParamID(id);
    }
    m_sink(text);
}

void TracingHandlers::ReceiveOneParamID(int knob, const ParamID& id)
{
    m_sink(words({"paramID", std::to_string(knob), FormatParamID(id)}));
}

void TracingHandlers::ReceiveRemoteModeOn()
{
    m_sink("remoteMode on");
}

void TracingHandlers::ReceiveCatchReset(const CatchReset& reset)
{
    std::string text = words({"catchReset", std::to_string(reset.group)});
    // Every entry of positions follows the group, each with one blank before it.
    for (int p : reset.positions) {
        text += ' ';
        text += std::to_string(p);
    }
    m_sink(text);
}

void TracingHandlers::ReceiveSliderParamChange(int knob, int position)
{
    m_sink(words({"knobPosition", std::to_string(knob), std::to_string(position)}));
}

void TracingHandlers::ReceiveProgramChangeModeRequest()
{
    m_sink("extensionRunning");
}

} // namespace zeno::ext
