// Appends 16- and 32-bit values least significant byte first, as resource images store them.
#pragma once

#include <vector>

#include "platform/base/win_types.h"

namespace zel::package {

inline void PutWord(std::vector<BYTE>& out, WORD v) {
  out.push_back(static_cast<BYTE>(v & 0xFF));
  out.push_back(static_cast<BYTE>(v >> 8));
}

inline void PutDword(std::vector<BYTE>& out, DWORD v) {
  PutWord(out, static_cast<WORD>(v & 0xFFFF));
  PutWord(out, static_cast<WORD>(v >> 16));
}

}  // namespace zel::package
