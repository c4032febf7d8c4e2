/*
 * String helpers for both 8-bit and UTF-16 text: ASCII-only lower-casing, comparison and search,
 * first-occurrence replacement, space removal, number parsing, conversion between UTF-16 and
 * UTF-8, and a System Exclusive prefix check. Each pointer overload turns a null argument into an
 * empty result or false and then hands a view to one shared template, so both character widths
 * behave alike. Nothing keeps state between calls.
 */
#include "extension/ZenoUseful.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zeno::ext::Useful {

namespace {

// Only A to Z change; any other character, accented letters included, is copied as it is, so
// ignoring case affects ASCII letters alone.
template <typename Char>
std::basic_string<Char> lower(std::basic_string_view<Char> text)
{
    std::basic_string<Char> out(text);
    for (auto& c : out) {
        if (c >= Char('A') && c <= Char('Z'))
            c = static_cast<Char>(c - Char('A') + Char('a'));
    }
    return out;
}

template <typename Char>
bool same(std::basic_string_view<Char> a, std::basic_string_view<Char> b, bool ignoreCase)
{
    // Ignoring case compares lower-cased copies of both texts.
    return ignoreCase ? lower(a) == lower(b) : a == b;
}

template <typename Char>
bool contains(std::basic_string_view<Char> text, std::basic_string_view<Char> part, bool ignoreCase)
{
    // An empty part is always found, even in an empty text.
    if (ignoreCase)
        return lower(text).find(lower(part)) != std::basic_string<Char>::npos;
    return text.find(part) != std::basic_string_view<Char>::npos;
}

template <typename Char>
bool replaceFirst(std::basic_string<Char>& text, std::basic_string_view<Char> from, std::basic_string_view<Char> to)
{
    // Only the first occurrence is replaced; an empty text or pattern returns false with the text
    // unchanged.
    if (text.empty() || from.empty())
        return false;
    const auto at = text.find(from);
    if (at == std::basic_string<Char>::npos)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

template <typename Char>
void removeSpaces(std::basic_string<Char>& text, bool leadingOnly)
{
    // Only the blank character counts, so tabs stay; a text of blanks alone becomes empty.
    const auto first = text.find_first_not_of(Char(' '));
    text.erase(0, first == std::basic_string<Char>::npos ? text.size() : first);
    // Without leadingOnly every remaining blank is removed too: " a b " becomes "ab".
    if (!leadingOnly && text.size() > 1)
        text.erase(std::remove(text.begin(), text.end(), Char(' ')), text.end());
}

template <typename Char>
bool ascii(std::basic_string_view<Char> text)
{
    return std::all_of(text.begin(), text.end(), [](Char c) {
        // The cast through the unsigned type keeps a signed char byte such as 0xE9 from reading as
        // negative and passing as ASCII.
        return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(c)) < 128;
    });
}

void appendUtf8(std::string& out, char32_t cp)
{
    // Encodes one code point in one to four bytes; U+00E9 gives C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // Above U+FFFF the point becomes a surrogate pair: U+1F600 gives D83D DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

} // namespace

std::u16string getLowerCaseString(std::u16string_view text) { return lower(text); }
std::string getLowerCaseString(std::string_view text) { return lower(text); }
std::u16string getLowerCaseString(const char16_t* text) { return text ? lower(std::u16string_view(text)) : u""; }
std::string getLowerCaseString(const char* text) { return text ? lower(std::string_view(text)) : ""; }

bool isSameString(std::u16string_view a, std::u16string_view b, bool ignoreCase) { return same(a, b, ignoreCase); }
bool isSameString(std::string_view a, std::string_view b, bool ignoreCase) { return same(a, b, ignoreCase); }
bool isSameString(const char16_t* a, const char16_t* b, bool ignoreCase)
{
    return a && b && same(std::u16string_view(a), std::u16string_view(b), ignoreCase);
}
bool isSameString(const char* a, const char* b, bool ignoreCase)
{
    return a && b && same(std::string_view(a), std::string_view(b), ignoreCase);
}

bool isContainedInString(std::u16string_view text, std::u16string_view part, bool ignoreCase)
{
    return contains(text, part, ignoreCase);
}
bool isContainedInString(std::string_view text, std::string_view part, bool ignoreCase)
{
    return contains(text, part, ignoreCase);
}
bool isContainedInString(const char16_t* text, const char16_t* part, bool ignoreCase)
{
    return text && part && contains(std::u16string_view(text), std::u16string_view(part), ignoreCase);
}
bool isContainedInString(const char* text, const char* part, bool ignoreCase)
{
    return text && part && contains(std::string_view(text), std::string_view(part), ignoreCase);
}

bool replaceString(std::u16string& text, const char16_t* from, const char16_t* to)
{
    return from && to && replaceFirst(text, std::u16string_view(from), std::u16string_view(to));
}
bool replaceString(std::string& text, const char* from, const char* to)
{
    return from && to && replaceFirst(text, std::string_view(from), std::string_view(to));
}
bool replaceString(std::u16string& text, std::u16string_view from, std::u16string_view to)
{
    return replaceFirst(text, from, to);
}
bool replaceString(std::string& text, std::string_view from, std::string_view to)
{
    return replaceFirst(text, from, to);
}

void removeSpaceFromString(std::u16string& text, bool leadingOnly) { removeSpaces(text, leadingOnly); }
void removeSpaceFromString(std::string& text, bool leadingOnly) { removeSpaces(text, leadingOnly); }

long strToL(const char* text, bool hex)
{
    if (!text)
        return 0;
    // errno is put back so a range error from strtol never reaches the caller; an out-of-range
    // value comes back as LONG_MAX or LONG_MIN, text without digits gives 0 and trailing
    // characters are ignored.
    const int saved = errno;
    const long value = std::strtol(text, nullptr, hex ? 16 : 10);
    errno = saved;
    return value;
}

long strToL(const char16_t* text, bool hex)
{
    if (!text)
        return 0;
    // The UTF-16 text is parsed through its UTF-8 form.
    const std::string utf8 = getCString(text);
    return strToL(utf8.c_str(), hex);
}

std::string getCString(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high surrogate followed by a low one is combined into one code point: D83D DE00 gives
        // U+1F600 and four UTF-8 bytes.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A surrogate without its partner becomes "?".
            out += '?';
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string getCString(const char16_t* text) { return text ? getCString(std::u16string_view(text)) : std::string(); }

std::u16string getTString(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        // The lead byte gives the number of continuation bytes; a stray continuation byte or a
        // byte from F8 up is replaced by U+FFFD.
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // A sequence cut by the end of the text fails here before any byte past it is read; the
        // loop stops at the first byte that is no continuation byte.
        bool valid = i + extra < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            valid = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        valid = valid && cp >= smallest[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        // A bad sequence costs one U+FFFD and moves on by a single byte, so its remaining bytes
        // are judged on their own: C0 80 gives two U+FFFD.
        if (!valid) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        appendUtf16(out, cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::u16string getTString(const char* text) { return text ? getTString(std::string_view(text)) : std::u16string(); }

bool isASCIIString(std::u16string_view text) { return ascii(text); }
bool isASCIIString(std::string_view text) { return ascii(text); }
bool isASCIIString(const char16_t* text) { return text && ascii(std::u16string_view(text)); }
bool isASCIIString(const char* text) { return text && ascii(std::string_view(text)); }

bool isSysExMessage(const std::uint8_t* message, std::size_t size, const std::uint8_t* prefix, int n)
{
    // Only the first n bytes are compared; a null pointer, an n of zero or less, or a message
    // shorter than the prefix gives false.
    if (!message || !prefix || n <= 0 || size < static_cast<std::size_t>(n))
        return false;
    return std::memcmp(message, prefix, static_cast<std::size_t>(n)) == 0;
}

} // namespace zeno::ext::Useful
