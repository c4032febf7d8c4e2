#pragma once
// Stateless helpers for the host's 16-bit text (UTF-16 code units) and our
// 8-bit text (UTF-8). Every text helper exists for both widths with the same
// behaviour; the raw-pointer forms treat a null text as "no text".
//
// The helpers that need a host object (display text of a value, the device
// owning a value, the track kind of a device) live in ZenoHostUseful.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zeno::ext::Useful {

// Lowers A to Z only, as tolower does in the default locale; every other
// character (all of UTF-8's multi-byte sequences included) stays.
std::u16string getLowerCaseString(std::u16string_view text);
std::string getLowerCaseString(std::string_view text);
std::u16string getLowerCaseString(const char16_t* text);  // empty for null
std::string getLowerCaseString(const char* text);         // empty for null

bool isSameString(std::u16string_view a, std::u16string_view b, bool ignoreCase);
bool isSameString(std::string_view a, std::string_view b, bool ignoreCase);
bool isSameString(const char16_t* a, const char16_t* b, bool ignoreCase);  // false for null
bool isSameString(const char* a, const char* b, bool ignoreCase);          // false for null

bool isContainedInString(std::u16string_view text, std::u16string_view part, bool ignoreCase);
bool isContainedInString(std::string_view text, std::string_view part, bool ignoreCase);
bool isContainedInString(const char16_t* text, const char16_t* part, bool ignoreCase);
bool isContainedInString(const char* text, const char* part, bool ignoreCase);

// Replaces the first occurrence of `from` by `to`. False, text untouched,
// when the text is empty, `from` or `to` is null, `from` is empty or absent.
bool replaceString(std::u16string& text, const char16_t* from, const char16_t* to);
bool replaceString(std::string& text, const char* from, const char* to);
bool replaceString(std::u16string& text, std::u16string_view from, std::u16string_view to);
bool replaceString(std::string& text, std::string_view from, std::string_view to);

// Drops the leading blanks; then, unless `leadingOnly`, every other blank
// when more than one character is left.
void removeSpaceFromString(std::u16string& text, bool leadingOnly);
void removeSpaceFromString(std::string& text, bool leadingOnly);

// The number strtol reads from the UTF-8 form (base 16 or 10); 0 for null.
long strToL(const char16_t* text, bool hex);
long strToL(const char* text, bool hex);

// UTF-16 to UTF-8. A unit that is not valid UTF-16 (a lone surrogate) makes
// the exact conversion fail; the fallback form then carries "?" for it, as
// a conversion to the system's code page would. Empty for null.
std::string getCString(std::u16string_view text);
std::string getCString(const char16_t* text);
// UTF-8 to UTF-16; bytes that are not valid UTF-8 become U+FFFD. Empty for null.
std::u16string getTString(std::string_view text);
std::u16string getTString(const char* text);

// Every character below 128; false for null.
bool isASCIIString(std::u16string_view text);
bool isASCIIString(std::string_view text);
bool isASCIIString(const char16_t* text);
bool isASCIIString(const char* text);

// The first `n` bytes of `message` equal `prefix`. The message's own length
// is checked first: a message shorter than the prefix never matches. False
// for null pointers or n <= 0.
bool isSysExMessage(const std::uint8_t* message, std::size_t size, const std::uint8_t* prefix, int n);

} // namespace zeno::ext::Useful
