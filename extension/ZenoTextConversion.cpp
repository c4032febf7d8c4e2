/*
 * Maps host quick-control names and value texts back to English in place through the Translator
 * face. Names go through the quality shortening, the reverse lookup of each translated mixer name
 * and the EQ band spacing, in that order; values try the infinity forms before the On/Off lookup.
 */
#include "extension/ZenoTextConversion.h"

#include "extension/ZenoUseful.h"

namespace zeno::ext::StrConv {

bool IsEnglishLanguageEnvironment(const Translator* translator)
{
    return translator && Useful::isSameString(std::string_view(translator->languageCode()), "us", true);
}

void ConvertQCParamName_EQQ(const Translator* translator, std::u16string& text)
{
    if (!translator || text.empty())
        return;
    const std::u16string eq = translator->translate(k_paramName_EQ);
    const std::u16string quality = translator->translate(k_paramName_quality);
    // Case-sensitive test; only the first occurrence of the translated "Quality" is replaced, and
    // an empty translation changes nothing, since the replace refuses an empty pattern.
    if (Useful::isContainedInString(std::u16string_view(text), eq, false))
        Useful::replaceString(text, std::u16string_view(quality), k_paramName_Q);
}

void ConvertQCParamNameToEnglish(const Translator* translator, std::u16string& text)
{
    if (text.empty())
        return;
    ConvertQCParamName_EQQ(translator, text);
    // Each translation is put back by its first occurrence only, in the array's order.
    if (translator && !IsEnglishLanguageEnvironment(translator)) {
        for (const auto english : k_englishParamNames) {
            const std::u16string local = translator->translate(english);
            Useful::replaceString(text, std::u16string_view(local), english);
        }
    }
    InsertSpaceIntoEndOfEQ(text);
}

void InsertSpaceIntoEndOfEQ(std::u16string& text)
{
    if (text.empty() || !text.starts_with(k_deviceName_EQ))
        return;
    // Searching from behind the "EQ - " prefix leaves the device name alone: "EQ - EQ2 Freq."
    // becomes "EQ - EQ 2 Freq.".
    for (auto p = text.find(k_paramName_EQ, k_deviceName_EQ.size()); p != std::u16string::npos;
         p = text.find(k_paramName_EQ, p + 1)) {
        if (p + 2 < text.size() && text[p + 2] >= u'1' && text[p + 2] <= u'4')
            text.insert(p + 2, 1, u' ');
    }
}

void ConvertValueStringToEnglish(const Translator* translator, std::u16string& text)
{
    if (text.empty() || ConvertValueStringToSpecialString(text))
        return;
    if (!translator || IsEnglishLanguageEnvironment(translator))
        return;
    // Only a translation equal to the whole text is replaced.
    for (const auto english : k_englishParamValues) {
        if (translator->translate(english) == text) {
            text = english;
            return;
        }
    }
}

bool ConvertValueStringToSpecialString(std::u16string& text)
{
    std::string utf8 = Useful::getCString(std::u16string_view(text));
    if (utf8.size() > 255)
        utf8.resize(255);
    static constexpr std::string_view infinity = "\xE2\x88\x9E";
    // A signed form is exactly four UTF-8 bytes: the sign, then the three infinity bytes.
    if (utf8 == infinity)
        text = u"oo";
    else if (utf8.size() == 4 && utf8[0] == '-' && utf8.substr(1) == infinity)
        text = u"-oo";
    else if (utf8.size() == 4 && utf8[0] == '+' && utf8.substr(1) == infinity)
        text = u"+oo";
    else
        return false;
    return true;
}

} // namespace zeno::ext::StrConv
