#pragma once
// A diagnostic record of what the extension core was handed, one line per
// message, written to the file named by ZENO_EXTENSION_TRACE (nothing when it
// is unset). The end-to-end tests read it to see what reached the core.
//
// Lines (fields separated by one blank):
//   templateName <name>                 name without trailing blanks
//   allParamIDs <id0> ... <id11>        9-character identifiers
//   paramID <knob> <id>
//   remoteMode on
//   catchReset <group> <p0> <p1> <p2> <p3>   -1 for a skipped knob
//   knobPosition <knob> <position>
//   extensionRunning

#include "extension/NexaDispatch.h"

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace zeno::ext {

class ExtensionTrace {
public:
    // Opens the file named by the environment variable (appending), if any.
    ExtensionTrace();
    explicit ExtensionTrace(const std::string& path);
    ~ExtensionTrace();
    ExtensionTrace(const ExtensionTrace&) = delete;
    ExtensionTrace& operator=(const ExtensionTrace&) = delete;

    bool isOpen() const { return m_file != nullptr; }
    // Writes the line and flushes it, so a reader sees it at once.
    void line(const std::string& text);

    static constexpr const char* kEnvironmentVariable = "ZENO_EXTENSION_TRACE";

private:
    std::mutex m_lock;
    std::FILE* m_file = nullptr;
};

// Core handlers that only describe what they were handed, as the lines above.
class TracingHandlers : public CoreMessageHandlers {
public:
    using Sink = std::function<void(const std::string&)>;
    explicit TracingHandlers(Sink sink) : m_sink(std::move(sink)) {}

    void ReceiveTemplateVSTiName(const std::string& name) override;
    void ReceiveAllParamIDs(const std::array<ParamID, k_knobCount>& ids) override;
    void ReceiveOneParamID(int knob, const ParamID& id) override;
    void ReceiveRemoteModeOn() override;
    void ReceiveCatchReset(const CatchReset& reset) override;
    void ReceiveSliderParamChange(int knob, int position) override;
    void ReceiveProgramChangeModeRequest() override;

private:
    Sink m_sink;
};

} // namespace zeno::ext
