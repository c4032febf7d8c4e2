// Names and value texts the way the keyboard gets them, for hosts in English,
// in another language and without a translator.
#include <gtest/gtest.h>

#include <map>

#include "extension/ZenoTextConversion.h"
#include "extension/ZenoUseful.h"

using namespace zeno::ext;

namespace {

// languageCode is fixed at construction. translate returns the mapped word, or the key itself when
// it is unmapped, so unknown words pass through unchanged.
class FakeTranslator final : public Translator {
public:
    FakeTranslator(std::string language, std::map<std::u16string, std::u16string> words)
        : m_language(std::move(language)), m_words(std::move(words))
    {
    }
    std::string languageCode() const override { return m_language; }
    // The map has no transparent comparator, so the view is copied into a key string before find.
    std::u16string translate(std::u16string_view key) const override
    {
        const auto it = m_words.find(std::u16string(key));
        return it == m_words.end() ? std::u16string(key) : it->second;
    }

private:
    std::string m_language;
    std::map<std::u16string, std::u16string> m_words;
};

// Holds both a long name and its parts, "Pan Left-Right" as well as "Pan" and "Left-Right", so the
// tests can show which one the reverse translation prefers.
const FakeTranslator german("de", {
                                      {u"Volume", u"Lautst\u00E4rke"},
                                      {u"Pan Left-Right", u"Stereo-Panorama"},
                                      {u"Pan", u"Panorama"},
                                      {u"Left-Right", u"Links-Rechts"},
                                      {u"Quality", u"Qualit\u00E4t"},
                                      {u"EQ 1 Gain", u"EQ 1 Verst."},
                                      {u"On", u"Ein"},
                                      {u"Off", u"Aus"},
                                      // No translation: this host hands back nothing.
                                      {u"EQ 2 Gain", u""},
                                  });
// An English host whose translator still knows a word, to show that an
// English host never maps value texts back.
const FakeTranslator english("US", {{u"Off", u"Aus"}, {u"Volume", u"Lautst\u00E4rke"}});

// Compares the texts as UTF-8 std::string, so a failing EXPECT_EQ prints narrow text.
std::string utf8(const std::u16string& text) { return Useful::getCString(text); }

} // namespace

// Expects the code "us" to match in any letter case and nothing longer or shorter. "de", "usa" and
// the empty code are not English.
TEST(TextConversion, EnglishLanguageIsUsInAnyCase)
{
    const std::pair<const char*, bool> cases[] = {{"us", true}, {"US", true}, {"uS", true},
                                                  {"de", false}, {"usa", false}, {"", false}};
    for (const auto& [code, expected] : cases) {
        const FakeTranslator t(code, {});
        EXPECT_EQ(StrConv::IsEnglishLanguageEnvironment(&t), expected) << code;
    }
    // A missing translator counts as a non-English environment.
    EXPECT_FALSE(StrConv::IsEnglishLanguageEnvironment(nullptr));
}

struct NameCase {
    const char* what;
    const Translator* translator;
    std::u16string in;
    std::u16string out;
};

// Each case copies its input, converts it in place and compares the result with the expected text.
TEST(TextConversion, QuickControlNamesBecomeEnglish)
{
    // The cases expect reverse translation to restore longer names before their parts. For
    // example, "Panorama Links-Rechts" becomes "Pan" and "Left-Right", giving "Pan Left-Right".
    // Quality shortens to Q only inside names starting "EQ - ", and there EQ1 to EQ4 gain a space
    // while EQ5 and EQ0 do not. An English host skips the reverse translation but still shortens
    // Quality. With no translator, only the band spacing happens.
    const NameCase cases[] = {
        {"translated name", &german, u"Lautst\u00E4rke", u"Volume"},
        {"the longer name is restored first", &german, u"Stereo-Panorama", u"Pan Left-Right"},
        {"shorter names inside a text", &german, u"Panorama Links-Rechts", u"Pan Left-Right"},
        {"quality in an EQ name, bands spaced", &german, u"EQ - EQ2 Qualit\u00E4t", u"EQ - EQ 2 Q"},
        {"quality outside an EQ name stays", &german, u"Filter Qualit\u00E4t", u"Filter Qualit\u00E4t"},
        {"an empty translation changes nothing", &german, u"EQ 2 Gain", u"EQ 2 Gain"},
        {"English host: names stay", &english, u"Lautst\u00E4rke", u"Lautst\u00E4rke"},
        {"English host: quality and bands still", &english, u"EQ - EQ1 Quality", u"EQ - EQ 1 Q"},
        {"no translator: bands still spaced", nullptr, u"EQ - EQ3 Gain", u"EQ - EQ 3 Gain"},
        {"no translator: quality stays", nullptr, u"EQ - EQ3 Quality", u"EQ - EQ 3 Quality"},
        {"every band of a name", nullptr, u"EQ - EQ1/EQ4", u"EQ - EQ 1/EQ 4"},
        {"band 5 and 0 unspaced", nullptr, u"EQ - EQ5 EQ0", u"EQ - EQ5 EQ0"},
        {"not an EQ device name", nullptr, u"Channel EQ1 Gain", u"Channel EQ1 Gain"},
        {"prefix only", nullptr, u"EQ - ", u"EQ - "},
        {"EQ at the end", nullptr, u"EQ - EQ", u"EQ - EQ"},
        {"empty", &german, u"", u""},
    };
    for (const auto& c : cases) {
        std::u16string text = c.in;
        StrConv::ConvertQCParamNameToEnglish(c.translator, text);
        EXPECT_EQ(utf8(text), utf8(c.out)) << c.what;
    }
}

// Value texts map back only on an exact whole-text match with a non-English translator, so "Aus"
// becomes "Off" but "Aus!" and "aus" stay. For every host, a text that is only the infinity sign,
// with at most one leading + or -, becomes oo.
TEST(TextConversion, ValueTextsBecomeEnglishOrSpecial)
{
    const NameCase cases[] = {
        {"translated Off", &german, u"Aus", u"Off"},
        {"translated On", &german, u"Ein", u"On"},
        {"only containing the translation", &german, u"Aus!", u"Aus!"},
        {"other letter case", &german, u"aus", u"aus"},
        {"English host maps nothing back", &english, u"Aus", u"Aus"},
        {"no translator", nullptr, u"Aus", u"Aus"},
        {"infinity", &german, u"\u221E", u"oo"},
        {"minus infinity", nullptr, u"-\u221E", u"-oo"},
        {"plus infinity", &english, u"+\u221E", u"+oo"},
        {"oo stays", &german, u"oo", u"oo"},
        {"sign among other characters", &german, u"-\u221E dB", u"-\u221E dB"},
        {"two signs", &german, u"\u221E\u221E", u"\u221E\u221E"},
        {"empty", &german, u"", u""},
    };
    for (const auto& c : cases) {
        std::u16string text = c.in;
        StrConv::ConvertValueStringToEnglish(c.translator, text);
        EXPECT_EQ(utf8(text), utf8(c.out)) << c.what;
    }
}

// The special-string step returns true only when it replaced something. A second pass over "-oo"
// finds nothing to change, and a leading "*" is not an accepted sign, so that text is left as it
// was.
TEST(TextConversion, SpecialStringAnswersWhetherItReplaced)
{
    std::u16string text = u"-\u221E";
    EXPECT_TRUE(StrConv::ConvertValueStringToSpecialString(text));
    EXPECT_EQ(text, u"-oo");
    EXPECT_FALSE(StrConv::ConvertValueStringToSpecialString(text)) << "already replaced";
    text = u"*\u221E";
    EXPECT_FALSE(StrConv::ConvertValueStringToSpecialString(text));
    EXPECT_EQ(text, u"*\u221E");
}
