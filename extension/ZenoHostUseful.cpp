/*
 * Adapts host services to the interfaces used by the text conversions and the timers.
 * HostTranslator keeps the translator service for its own lifetime and copies language codes and
 * translations out of fixed buffers. HostTimeSource asks the host for its platform service on each
 * reading. The StrConv overloads that take a host build a temporary HostTranslator and forward to
 * the Translator-based overloads. Useful reads a value's display text, finds the device that owns
 * a value and tests a device's class name against fixed strings.
 */
#include "extension/ZenoHostUseful.h"

#include <array>
#include <cstring>

namespace zeno::ext {

using cantor::HostRef;
using cantor::kResultOk;

HostTranslator::HostTranslator(cantor::IHostClasses* host)
    : m_translator(HostRef<cantor::ITranslator2>::service(host))
{
}

std::string HostTranslator::languageCode() const
{
    if (!m_translator)
        return {};
    // 257 bytes with only 256 offered to the host, so the last byte stays zero.
    std::array<char, 257> code{};
    if (m_translator->getLanguageCode(code.data(), 256) != kResultOk)
        return {};
    // strnlen caps the length at 256 even if the host fills the buffer without a terminator.
    return std::string(code.data(), strnlen(code.data(), 256));
}

std::u16string HostTranslator::translate(std::u16string_view englishKey) const
{
    if (!m_translator)
        return {};
    const std::u16string key(englishKey);
    std::array<char16_t, cantor::kMaxTextLength + 1> text{};
    // The capacity passed is one less than the buffer, so the zero in the last element ends the
    // string that is built below.
    if (m_translator->getTranslation(key.c_str(), text.data(), cantor::kMaxTextLength) != kResultOk)
        return {};
    return std::u16string(text.data());
}

bool HostTimeSource::currentTimeMs(std::int64_t& out) const
{
    // Looked up on every reading and released when the call returns.
    const auto platform = HostRef<cantor::IPlatform>::service(m_host);
    cantor::int64 now = 0;
    if (!platform || platform->getCurrentTime(&now) != kResultOk)
        return false;
    // On failure out keeps whatever it held before.
    out = now;
    return true;
}

namespace StrConv {

bool IsEnglishLanguageEnvironment(cantor::IHostClasses* host)
{
    const HostTranslator translator(host);
    // A host without a translator answers false without reaching the Translator overload.
    return translator && IsEnglishLanguageEnvironment(&translator);
}

namespace {
// The translator when the host has one, null otherwise.
template <typename Convert>
void withTranslator(cantor::IHostClasses* host, std::u16string& text, Convert convert)
{
    // A null host or empty text leaves the text unchanged.
    if (!host || text.empty())
        return;
    const HostTranslator translator(host);
    // A host without a translator still runs the conversion, with a null translator.
    convert(translator ? &translator : nullptr, text);
}
} // namespace

void ConvertQCParamNameToEnglish(cantor::IHostClasses* host, std::u16string& text)
{
    withTranslator(host, text, [](const Translator* t, std::u16string& s) { ConvertQCParamNameToEnglish(t, s); });
}

void ConvertQCParamName_EQQ(cantor::IHostClasses* host, std::u16string& text)
{
    withTranslator(host, text, [](const Translator* t, std::u16string& s) { ConvertQCParamName_EQQ(t, s); });
}

void ConvertValueStringToEnglish(cantor::IHostClasses* host, std::u16string& text)
{
    withTranslator(host, text, [](const Translator* t, std::u16string& s) { ConvertValueStringToEnglish(t, s); });
}

} // namespace StrConv

namespace Useful {

std::u16string getValueString(cantor::IValue* value)
{
    if (!value)
        return {};
    std::array<char16_t, cantor::kMaxTextLength + 1> text{};
    // Same buffer rule as translate: the last element stays zero.
    if (value->getDisplayText(text.data(), cantor::kMaxTextLength) != kResultOk)
        return {};
    return std::u16string(text.data());
}

cantor::IDevice* getIDeviceFromIValue(cantor::IValue* value)
{
    // Null when the value has no IValue2 interface or its owner is not a device.
    const auto value2 = HostRef<cantor::IValue2>::query(value);
    if (!value2)
        return nullptr;
    const auto device = HostRef<cantor::IDevice>::query(value2->getOwner());
    // Borrowed: the host keeps the owner alive while the value lives.
    return device.get();
}

namespace {
bool hasClass(cantor::IDevice* device, const char* name)
{
    // Exact, case-sensitive match; a null device or missing class name is never a match.
    const char* className = device ? device->getClassName() : nullptr;
    return className && std::strcmp(className, name) == 0;
}
} // namespace

bool isInputChannel(cantor::IDevice* device) { return hasClass(device, "InputChannel"); }
bool isOutputChannel(cantor::IDevice* device) { return hasClass(device, "OutputChannel"); }
bool isAudioTrack(cantor::IDevice* device) { return hasClass(device, "AudioChannel"); }
bool isMIDITrack(cantor::IDevice* device) { return hasClass(device, "MidiChannel"); }
bool isInstrumentTrack(cantor::IDevice* device) { return hasClass(device, "Synth"); }
bool isFXTrack(cantor::IDevice* device) { return hasClass(device, "FxChannel"); }
bool isGroupTrack(cantor::IDevice* device) { return hasClass(device, "GroupChannel"); }

} // namespace Useful
} // namespace zeno::ext
