#pragma once
// The helpers that need the host: its translator behind the conversions, its
// platform clock behind the timers, and what a value or a device tells about
// itself. Every service obtained here is released before the call returns.

#include <string>

#include "extension/ElapsedTimeChecker.h"
#include "extension/ZenoTextConversion.h"
#include "extension/host/Host.h"

namespace zeno::ext {

// The host's translator service as the conversions see it. Holds one counted
// reference to the service while it lives.
class HostTranslator final : public Translator {
public:
    // Empty (operator bool false) when the host offers no translator.
    explicit HostTranslator(cantor::IHostClasses* host);
    explicit operator bool() const { return static_cast<bool>(m_translator); }

    std::string languageCode() const override;
    std::u16string translate(std::u16string_view englishKey) const override;

private:
    cantor::HostRef<cantor::ITranslator2> m_translator;
};

// The host's millisecond clock (IPlatform), obtained for each reading.
class HostTimeSource final : public TimeSource {
public:
    explicit HostTimeSource(cantor::IHostClasses* host) : m_host(host) {}
    bool currentTimeMs(std::int64_t& out) const override;

private:
    cantor::IHostClasses* m_host;
};

namespace StrConv {
// The forms over the host: nothing at all happens without a host; a host
// without a translator still gets the steps that need none.
bool IsEnglishLanguageEnvironment(cantor::IHostClasses* host);
void ConvertQCParamNameToEnglish(cantor::IHostClasses* host, std::u16string& text);
void ConvertQCParamName_EQQ(cantor::IHostClasses* host, std::u16string& text);
void ConvertValueStringToEnglish(cantor::IHostClasses* host, std::u16string& text);
} // namespace StrConv

namespace Useful {
// The value's display text as the host gives it; empty for null.
std::u16string getValueString(cantor::IValue* value);
// The device owning the value (borrowed: the reference the query added is
// given back before returning); null when any step fails.
cantor::IDevice* getIDeviceFromIValue(cantor::IValue* value);

bool isInputChannel(cantor::IDevice* device);     // "InputChannel"
bool isOutputChannel(cantor::IDevice* device);    // "OutputChannel"
bool isAudioTrack(cantor::IDevice* device);       // "AudioChannel"
bool isMIDITrack(cantor::IDevice* device);        // "MidiChannel"
bool isInstrumentTrack(cantor::IDevice* device);  // "Synth"
bool isFXTrack(cantor::IDevice* device);          // "FxChannel"
bool isGroupTrack(cantor::IDevice* device);       // "GroupChannel"
} // namespace Useful

} // namespace zeno::ext
