#pragma once

// Common ground of the Cantor host's interfaces: the shared base and factory
// binary interface, the counting conventions, and the helpers that make
// interface identifiers and four-character codes.
//
// Conventions of every interface in this folder:
// - Objects count references from 1; queryInterface adds one on success and
//   answers kNoInterface (-1) with a null pointer otherwise.
// - Results: kResultOk (0) ok / yes, kResultFalse (1) no, kNoInterface (-1).
// - Services obtained from IHostClasses::getService and values obtained from
//   devices are counted references: the caller releases them. Devices, ports,
//   project objects, banks and owners handed out by the host are borrowed:
//   the host keeps them alive while they are in its lists and reports their
//   end through IDependent::update(object, kDestroyed).
// - Text buffers: the callee writes at most capacity units including the
//   terminating zero and always terminates when capacity > 0.
// - A call that changes something an IDependent watches is reported to it
//   with the very pointer the host handed out for that object.

#include "shared/plugabi/PluginBase.h"

namespace cantor {

using plugabi::char16;
using plugabi::char8;
using plugabi::FIDString;
using plugabi::FUID;
using plugabi::FUnknown;
using plugabi::int32;
using plugabi::int64;
using plugabi::IPluginBase;
using plugabi::IPluginFactory;
using plugabi::IPluginFactory2;
using plugabi::TBool;
using plugabi::tresult;
using plugabi::TUID;
using plugabi::uint32;
using plugabi::uint8;

using plugabi::kInvalidArgument;
using plugabi::kNoInterface;
using plugabi::kNotImplemented;
using plugabi::kResultFalse;
using plugabi::kResultOk;
using plugabi::kResultTrue;

// A four-character code as the host's remote properties use them: 'midi'
// is 0x6D696469.
constexpr uint32 fourCC(const char (&code)[5]) {
  return (uint32(uint8(code[0])) << 24) | (uint32(uint8(code[1])) << 16) |
         (uint32(uint8(code[2])) << 8) | uint32(uint8(code[3]));
}

// Text capacity the host promises for display texts and value texts.
inline constexpr int32 kMaxTextLength = 256;

}  // namespace cantor
