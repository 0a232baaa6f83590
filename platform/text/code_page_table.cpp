// Builds the byte code-page tables by asking iconv about every byte and every lead/trail pair.
#include "platform/text/code_page_table.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace zel::text {

namespace {
// Turns iconv's answers into lookup tables, one per known code page, and converts text with them.
// FindByteCodePage picks the row for a number and has Build run once for it; Build probes single
// bytes, then pairs behind each lead byte, and fills the reverse map as it goes. Decode and Encode
// afterwards only read the finished table, so threads can share it without a lock. The order
// inside Build matters, since the first entry set for a unit is the one Encode uses.
struct KnownCodePage {
  UINT number;
  const char* iconvName;
  // What Decode writes for ill-formed input; 932 replaces it with U+30FB.
  WCHAR defaultUnit = u'?';
  ByteCodePage::Holes holes = ByteCodePage::Holes::kLatin1;
};

// The row index also selects the slot in FindByteCodePage, so both arrays have the same length.
const KnownCodePage kKnown[] = {
    {437, "CP437"},       {737, "CP737"},        {775, "CP775"},        {850, "CP850"},
    {852, "CP852"},       {857, "CP857"},        {862, "CP862"},        {866, "CP866"},
    {874, "CP874"},       {932, "CP932", 0x30FB}, {936, "CP936"},       {949, "CP949"},
    {950, "CP950"},       {1250, "CP1250"},      {1251, "CP1251"},      {1252, "CP1252"},
    {1253, "CP1253"},     {1254, "CP1254"},      {1255, "CP1255"},      {1256, "CP1256"},
    {1257, "CP1257"},     {1258, "CP1258"},      {20127, "ANSI_X3.4-1968", u'?', ByteCodePage::Holes::kSevenBit},
    {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"}, {28593, "ISO-8859-3"}, {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"}, {28597, "ISO-8859-7"}, {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},
};
constexpr size_t kKnownCount = sizeof(kKnown) / sizeof(kKnown[0]);

enum class Decoded { kUnit, kIncomplete, kInvalid };

// Decodes one byte sequence on its own. The state is reset before and flushed after, since
// some converters (1258) hold a base letter back waiting for a combining mark.
Decoded DecodeAlone(iconv_t cd, const char* bytes, size_t n, WCHAR* unit) {
  char in[2] = {bytes[0], n > 1 ? bytes[1] : '\0'};
  char out[8];
  char* ip = in;
  char* op = out;
  size_t inLeft = n;
  size_t outLeft = sizeof(out);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // EINVAL means the input stopped inside a character, which is how Build recognises a lead byte.
  // Any other error marks the sequence as invalid. The error is saved first because the reset call
  // could change errno.
  if (iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<size_t>(-1)) {
    const int error = errno;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return error == EINVAL ? Decoded::kIncomplete : Decoded::kInvalid;
  }
  // The flush writes out a base letter still held back; without it such a byte would seem to
  // produce nothing.
  iconv(cd, nullptr, nullptr, &op, &outLeft);
  if (inLeft != 0 || op - out != 2) return Decoded::kInvalid;  // exactly one UTF-16 unit
  *unit = static_cast<WCHAR>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
  return Decoded::kUnit;
}

struct Slot {
  std::once_flag once;
  std::unique_ptr<const ByteCodePage> table;
};
}  // namespace

// Keeps the first value set for a key, which is what gives the earlier calls in Build their
// priority. A new page is filled with kNone because zero is a valid value.
void ByteCodePage::SparseTable::SetIfUnset(std::uint16_t key, std::uint16_t value) {
  auto& page = pages_[key >> 8];
  if (!page) {
    page = std::make_unique<std::array<std::uint16_t, 256>>();
    page->fill(kNone);
  }
  auto& slot = (*page)[key & 0xFF];
  if (slot == kNone) slot = value;
}

std::unique_ptr<const ByteCodePage> ByteCodePage::Build(const char* iconvName, Holes holes, WCHAR defaultUnit) {
  iconv_t cd = iconv_open("UTF-16LE", iconvName);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto page = std::unique_ptr<ByteCodePage>(new ByteCodePage);
  page->defaultUnit_ = defaultUnit;
  page->single_.fill(kNone);
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    WCHAR unit;
    const Decoded d = DecodeAlone(cd, &byte, 1, &unit);
    if (d == Decoded::kUnit) page->single_[b] = unit;
    if (d == Decoded::kIncomplete) page->lead_[b] = true;
  }
  // Reverse mapping: the lowest byte wins among duplicate single bytes, single bytes win over
  // pairs, and the first pair wins among duplicate pairs.
  for (int b = 0; b < 256; ++b)
    if (page->single_[b] != kNone) page->encode_.SetIfUnset(page->single_[b], static_cast<std::uint16_t>(b));
  for (int lead = 0; lead < 256; ++lead) {
    if (!page->lead_[lead]) continue;
    // Starting at 1 keeps NUL from ever being a trail byte.
    for (int trail = 1; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      WCHAR unit;
      if (DecodeAlone(cd, pair, 2, &unit) != Decoded::kUnit) continue;
      // Lead 0x81 and trail 0x41 make the key 0x8141, which Encode later splits back into the same
      // two bytes.
      const auto key = static_cast<std::uint16_t>(lead << 8 | trail);
      page->pairs_.SetIfUnset(key, unit);
      page->encode_.SetIfUnset(unit, key);
      page->trail_[trail] = true;
    }
  }
  iconv_close(cd);
  // This has to follow the reverse mapping, since FillHoles asks encode_ which units are already
  // taken.
  if (page->lead_.none()) page->FillHoles(holes);  // in a double-byte code page they stay ill-formed
  return page;
}

void ByteCodePage::FillHoles(Holes holes) {
  constexpr std::uint16_t kPrivateUse = 0xF700;  // + byte, for a hole whose Latin-1 unit is taken
  for (int b = 0; b < 256; ++b) {
    if (single_[b] != kNone) continue;
    if (holes == Holes::kSevenBit) {
      // Byte 0xC1 reads as 0x41. The reverse map is left alone, so that unit still encodes to the
      // plain 7-bit byte.
      single_[b] = static_cast<WCHAR>(b & 0x7F);
      continue;
    }
    // A hole at 0x81 becomes U+0081, or U+F781 when another byte already decodes to U+0081.
    const auto unit = static_cast<std::uint16_t>(encode_.Get(static_cast<std::uint16_t>(b)) == kNone ? b : kPrivateUse + b);
    single_[b] = unit;
    encode_.SetIfUnset(unit, static_cast<std::uint16_t>(b));
  }
}

bool ByteCodePage::Decode(std::string_view bytes, std::u16string& out) const {
  bool illFormed = false;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // A lead byte has no entry in single_, so one at the end of the input or before a non-trail
    // byte comes out as kNone and is replaced alone.
    std::uint16_t unit = single_[b];
    size_t used = 1;
    if (lead_[b] && i + 1 < bytes.size() && trail_[static_cast<unsigned char>(bytes[i + 1])]) {
      // A stray lead byte takes its neighbour only when that can be a trail byte, so it never
      // swallows a NUL or an ASCII delimiter.
      unit = pairs_.Get(static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(bytes[i + 1])));
      // trail_ is shared by all lead bytes, so a pair can pass the test and still have no mapping;
      // both bytes then become one default unit.
      used = 2;
    }
    if (unit == kNone) {
      illFormed = true;
      unit = defaultUnit_;
    }
    out.push_back(static_cast<WCHAR>(unit));
    i += used;
  }
  return illFormed;
}

bool ByteCodePage::Encode(std::u16string_view text, const char* defaultChar, std::string& out) const {
  std::string_view fallback = "?";
  if (defaultChar) {
    // The second byte is read only after a lead byte and only when it is not the terminator;
    // anything further in defaultChar is ignored.
    const bool twoBytes = lead_[static_cast<unsigned char>(defaultChar[0])] && defaultChar[1] != '\0';
    fallback = std::string_view(defaultChar, twoBytes ? 2 : 1);
  }
  bool usedDefault = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const WCHAR c = text[i];
    const bool highSurrogate = c >= 0xD800 && c <= 0xDBFF;
    // Skipping the low half makes a pair yield one replacement instead of two; c still holds the
    // high half, which the next line maps to kNone.
    if (highSurrogate && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;  // one character
    const std::uint16_t bytes = (c >= 0xD800 && c <= 0xDFFF) ? kNone : encode_.Get(c);
    if (bytes == kNone) {
      out.append(fallback);
      usedDefault = true;
    } else if (bytes < 0x100) {
      out.push_back(static_cast<char>(bytes));
    } else {
      out.push_back(static_cast<char>(bytes >> 8));
      out.push_back(static_cast<char>(bytes & 0xFF));
    }
  }
  return usedDefault;
}

const ByteCodePage* FindByteCodePage(UINT codePage) {
  static Slot* const slots = new Slot[kKnownCount];  // outlives static destructors of callers
  for (size_t i = 0; i < kKnownCount; ++i) {
    if (kKnown[i].number != codePage) continue;
    // Concurrent first callers wait here for one build. A null result is kept as well, so a
    // missing converter is not looked for again.
    std::call_once(slots[i].once, [&] {
      slots[i].table = ByteCodePage::Build(kKnown[i].iconvName, kKnown[i].holes, kKnown[i].defaultUnit);
    });
    return slots[i].table.get();
  }
  return nullptr;
}

}  // namespace zel::text
