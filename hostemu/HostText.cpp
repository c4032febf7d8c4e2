/*
 * Converts text between UTF-8 and UTF-16 through QString, copies strings into caller buffers with
 * truncation and a terminator, and renders bytes as spaced uppercase hex.
 */
#include "hostemu/HostText.h"

#include <QString>

namespace hostemu {

std::u16string toUtf16(const std::string& utf8) {
  return QString::fromStdString(utf8).toStdU16String();
}

std::string toUtf8(const std::u16string& text) {
  return QString::fromStdU16String(text).toStdString();
}

std::string toUtf8(const cantor::char16* text) {
  // A null pointer gives an empty string and never reaches the std::u16string constructor.
  return text ? toUtf8(std::u16string(text)) : std::string();
}

cantor::tresult copyText(const std::u16string& text, cantor::char16* out, cantor::int32 capacity) {
  if (out == nullptr || capacity < 1) return cantor::kInvalidArgument;
  // One unit is kept for the terminator: with capacity 4 and the text "hello", n is 3 and out
  // holds "hel" followed by 0.
  const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(capacity - 1));
  text.copy(out, n);
  out[n] = 0;
  return cantor::kResultOk;
}

cantor::tresult copyText(const std::string& text, cantor::char8* out, cantor::int32 capacity) {
  if (out == nullptr || capacity < 1) return cantor::kInvalidArgument;
  const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(capacity - 1));
  text.copy(out, n);
  out[n] = 0;
  return cantor::kResultOk;
}

std::string hexBytes(const unsigned char* bytes, int length) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < length; ++i) {
    // A single space goes between pairs and none after the last, so the bytes 0xF0, 0x43 give "F0
    // 43".
    if (i) out += ' ';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xF];
  }
  return out;
}

}  // namespace hostemu
