// Byte code pages (single- and double-byte) as lookup tables, each built once from glibc
// iconv on first use; converting then needs no iconv call, no lock and no allocation per char.
#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

namespace zel::text {

class ByteCodePage {
 public:
  // What a byte left undefined by iconv decodes to in a single-byte code page.
  enum class Holes {
    kLatin1,    // U+00xx (a private-use unit when another byte has that one), and back:
                // every byte round-trips, as with the Windows tables
    kSevenBit,  // the byte less its high bit (decode only), as a 7-bit code page is read
  };

  // nullptr when iconv has no converter by that name.
  static std::unique_ptr<const ByteCodePage> Build(const char* iconvName, Holes holes, WCHAR defaultUnit);

  bool IsLeadByte(unsigned char b) const { return lead_[b]; }

  // Appends the UTF-16 of bytes. An ill-formed byte or pair becomes the code page's default
  // unit; the result tells whether that happened.
  bool Decode(std::string_view bytes, std::u16string& out) const;
  // Appends the bytes of text. A character the code page lacks (and any surrogate, paired or
  // not) becomes defaultChar (one character; NULL means "?"); the result tells whether it did.
  bool Encode(std::u16string_view text, const char* defaultChar, std::string& out) const;

 private:
  void FillHoles(Holes holes);

  // A 16-bit key to 16-bit value map, as pages of 256 made only where a key is set.
  static constexpr std::uint16_t kNone = 0xFFFF;  // no mapping, in every table below

  class SparseTable {
   public:
    std::uint16_t Get(std::uint16_t key) const {
      const auto& page = pages_[key >> 8];
      return page ? (*page)[key & 0xFF] : kNone;
    }
    void SetIfUnset(std::uint16_t key, std::uint16_t value);

   private:
    std::array<std::unique_ptr<std::array<std::uint16_t, 256>>, 256> pages_;
  };

  std::array<WCHAR, 256> single_{};
  std::bitset<256> lead_;
  std::bitset<256> trail_;
  SparseTable pairs_;   // (lead << 8 | trail) -> unit
  SparseTable encode_;  // unit -> byte, or (lead << 8 | trail)
  WCHAR defaultUnit_ = u'?';
};

// The table for a Windows code-page number (437, 932, 1252, 28591, ...); nullptr for numbers
// that are not byte code pages here (CP_ACP and the other aliases, 65001, 1200, unknown ones).
const ByteCodePage* FindByteCodePage(UINT codePage);

}  // namespace zel::text
