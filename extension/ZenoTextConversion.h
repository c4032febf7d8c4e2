#pragma once
// Turns the host's quick-control names and value texts into the English forms
// the keyboard shows. The host works in the language of its user interface;
// the keyboard only knows the English names, so the host's translations of a
// few mixer names and of "On"/"Off" are mapped back, the EQ quality name is
// shortened, EQ band numbers are spaced out and the infinity sign replaced.
//
// The conversions are written over a small translator face so they run
// without a host; ZenoHostUseful.h has the forms that take the host and
// obtain (and release) its translator service on every call.

#include <array>
#include <string>
#include <string_view>

namespace zeno::ext {

// What the conversions need from the host's translator service.
class Translator {
public:
    virtual ~Translator() = default;
    // The host's language code (8-bit, up to 256 bytes).
    virtual std::string languageCode() const = 0;
    // The host's translation of an English key; empty when it has none.
    virtual std::u16string translate(std::u16string_view englishKey) const = 0;
};

// Longer names first, so "Pan Left-Right" is restored before "Pan" is tried.
inline constexpr std::array<std::u16string_view, 12> k_englishParamNames{
    u"Volume",    u"Pan Left-Right", u"Pan",        u"Left-Right", u"EQ 1 Gain",  u"EQ 2 Gain",
    u"EQ 3 Gain", u"EQ 4 Gain",      u"EQ 1 Freq.", u"EQ 2 Freq.", u"EQ 3 Freq.", u"EQ 4 Freq.",
};
inline constexpr std::array<std::u16string_view, 2> k_englishParamValues{u"On", u"Off"};
inline constexpr std::u16string_view k_paramName_EQ = u"EQ";
inline constexpr std::u16string_view k_paramName_quality = u"Quality";
inline constexpr std::u16string_view k_paramName_Q = u"Q";
inline constexpr std::u16string_view k_deviceName_EQ = u"EQ - ";
inline constexpr std::string_view k_space = " ";

namespace StrConv {

// The host's language code is "us", in any letter case. False without one.
bool IsEnglishLanguageEnvironment(const Translator* translator);

// `translator` null = a host without a translator service: the steps that
// need translations are skipped, the others still run. Texts change in place.
void ConvertQCParamNameToEnglish(const Translator* translator, std::u16string& text);
void ConvertQCParamName_EQQ(const Translator* translator, std::u16string& text);
void InsertSpaceIntoEndOfEQ(std::u16string& text);
void ConvertValueStringToEnglish(const Translator* translator, std::u16string& text);
// The infinity sign alone, or behind "-" or "+", becomes "oo", "-oo", "+oo".
bool ConvertValueStringToSpecialString(std::u16string& text);

} // namespace StrConv
} // namespace zeno::ext
