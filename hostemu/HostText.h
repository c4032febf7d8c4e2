#pragma once

// Text as the host's interfaces carry it: UTF-16 buffers and 8-bit names.

#include "extension/host/HostBase.h"

#include <string>

namespace hostemu {

std::u16string toUtf16(const std::string& utf8);
std::string toUtf8(const std::u16string& text);
std::string toUtf8(const cantor::char16* text);

// Copies into a caller's buffer (at most capacity units, terminated);
// kInvalidArgument for a missing buffer or capacity < 1.
cantor::tresult copyText(const std::u16string& text, cantor::char16* out, cantor::int32 capacity);
cantor::tresult copyText(const std::string& text, cantor::char8* out, cantor::int32 capacity);

// "F0 43 ... F7"
std::string hexBytes(const unsigned char* bytes, int length);

}  // namespace hostemu
