// UTF-8 to and from UTF-16.
#include "pim/utf8_codec.h"

#include <cstring>

namespace {

// Converts between UTF-16 and UTF-8 and tests bytes for well-formed UTF-8. The encoder checks all
// its input for unpaired surrogates before it writes, while the decoder drops malformed sequences
// and goes on. SequenceLength classifies lead bytes for both the decoder and the test, but the
// test refuses the whole text at the first error. The functions keep no state between calls.
bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

size_t WideInputLength(LPCWSTR text, int count) {
  // An explicit count is taken as it is, so zero characters inside it are converted too.
  if (count >= 0) return static_cast<size_t>(count);
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Length of the sequence a lead byte starts (0: not a lead byte), and its payload bits.
int SequenceLength(unsigned char lead, unsigned* bits) {
  if (lead < 0x80) {
    *bits = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    *bits = lead & 0x1F;
    return 2;
  }
  if ((lead & 0xF0) == 0xE0) {
    *bits = lead & 0x0F;
    return 3;
  }
  if ((lead & 0xF8) == 0xF0) {
    *bits = lead & 0x07;
    return 4;
  }
  return 0;
}

}  // namespace

int WideCharToUTF8(LPCWSTR lpWideChar, int cchWideChar, LPSTR lpUTF8, int cbUTF8) {
  if (lpWideChar == nullptr || lpUTF8 == nullptr || cbUTF8 <= 0) return 0;
  // Clearing the whole buffer also supplies the terminator, since the loop below leaves the last
  // byte alone.
  std::memset(lpUTF8, 0, static_cast<size_t>(cbUTF8));
  const size_t count = WideInputLength(lpWideChar, cchWideChar);
  // Runs over the whole input before anything is encoded, so a failure leaves the output all zero.
  // It also lets the second loop read the character after a high surrogate without a check.
  for (size_t i = 0; i < count; ++i) {
    if (IsHighSurrogate(lpWideChar[i]) && i + 1 < count && IsLowSurrogate(lpWideChar[i + 1])) {
      ++i;
      continue;
    }
    if (IsHighSurrogate(lpWideChar[i]) || IsLowSurrogate(lpWideChar[i])) return 0;
  }
  const size_t room = static_cast<size_t>(cbUTF8) - 1;  // one byte stays for the terminator
  size_t written = 0;
  for (size_t i = 0; i < count; ++i) {
    unsigned code = lpWideChar[i];
    // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (IsHighSurrogate(lpWideChar[i])) code = 0x10000 + ((code - 0xD800) << 10) + (lpWideChar[i + 1] - 0xDC00u);
    const size_t need = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    // Stops at a character that does not fit whole. This is no failure: the return value covers
    // what was written.
    if (written + need > room) break;
    auto* out = reinterpret_cast<unsigned char*>(lpUTF8) + written;
    switch (need) {
      case 1:
        out[0] = static_cast<unsigned char>(code);
        break;
      case 2:
        // For example, 0xE9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
        out[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        break;
      case 3:
        out[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        break;
      default:
        out[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        // Steps over the low surrogate, which is already part of code.
        ++i;
        break;
    }
    written += need;
  }
  // The one added is the terminator, so empty input returns 1 and stays distinct from the 0 of a
  // failure.
  return static_cast<int>(written + 1);
}

// Unlike the encoder, this keeps no place for a terminator: a result of exactly cchWideChar
// characters has none, and the return value does not count one.
int UTF8ToWideChar(LPCSTR lpUTF8, int cbUTF8, LPWSTR lpWideChar, int cchWideChar) {
  if (lpUTF8 == nullptr || lpWideChar == nullptr || cchWideChar <= 0) return 0;
  std::memset(lpWideChar, 0, static_cast<size_t>(cchWideChar) * sizeof(WCHAR));
  const auto* in = reinterpret_cast<const unsigned char*>(lpUTF8);
  const size_t count = cbUTF8 >= 0 ? static_cast<size_t>(cbUTF8) : std::strlen(lpUTF8);
  const auto room = static_cast<size_t>(cchWideChar);
  size_t written = 0;
  size_t i = 0;
  while (i < count && written < room) {
    unsigned code = 0;
    const int length = SequenceLength(in[i], &code);
    if (length == 0) {  // a stray continuation byte or a lead byte no sequence has
      ++i;
      continue;
    }
    if (i + static_cast<size_t>(length) > count) break;  // cut off by the end of the input
    int k = 1;
    for (; k < length && IsContinuation(in[i + static_cast<size_t>(k)]); ++k)
      code = (code << 6) | (in[i + static_cast<size_t>(k)] & 0x3F);
    if (k < length) {  // broken sequence: drop it, read the offending byte afresh
      // Skips the lead byte and the k - 1 good continuation bytes. In C3 41, k is 1, so 41 is read
      // next and yields "A".
      i += static_cast<size_t>(k);
      continue;
    }
    i += static_cast<size_t>(length);
    // A value above 0x10FFFF matches neither branch, so its bytes are consumed and nothing is
    // written.
    if (code < 0x10000) {
      lpWideChar[written++] = static_cast<WCHAR>(code);
    } else if (code <= 0x10FFFF) {
      // A pair is written whole or not at all.
      if (written + 2 > room) break;
      code -= 0x10000;
      lpWideChar[written++] = static_cast<WCHAR>(0xD800 + (code >> 10));
      lpWideChar[written++] = static_cast<WCHAR>(0xDC00 + (code & 0x3FF));
    }
  }
  return static_cast<int>(written);
}

bool IsNonAsciiUtf8(const char* text, size_t length) {
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  bool nonAscii = false;
  size_t i = 0;
  while (i < length) {
    unsigned code = 0;
    const int sequence = SequenceLength(in[i], &code);
    if (sequence == 0 || i + static_cast<size_t>(sequence) > length) return false;
    for (int k = 1; k < sequence; ++k) {
      const unsigned char b = in[i + static_cast<size_t>(k)];
      if (!IsContinuation(b)) return false;
      code = (code << 6) | (b & 0x3F);
    }
    static constexpr unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by sequence length, so a value coded in more bytes than it needs is refused: C0 AF
    // gives 0x2F, below the 0x80 that two bytes start at. Surrogate values are refused as well.
    if (code < kSmallest[sequence] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    nonAscii = nonAscii || sequence > 1;
    i += static_cast<size_t>(sequence);
  }
  // Plain ASCII and empty text give false although they are well-formed.
  return nonAscii;
}
