// Byte layouts of stored names, spelled out so the file reads the same on any host.
#include "platform/registry/name_blob.h"

#include "platform/text/case_fold.h"

namespace zel::registry {

// Turns UTF-16 names into byte strings for storage and back. NameBlob puts the low byte first and
// NameFromBlob reverses that, so the spelling survives, while a fold is for comparing and is not
// turned back.
std::string NameBlob(std::u16string_view name) {
  std::string out(name.size() * 2, '\0');
  for (size_t i = 0; i < name.size(); ++i) {
    out[2 * i] = static_cast<char>(name[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(name[i] >> 8);
  }
  return out;
}

std::string FoldBlob(std::u16string_view name) {
  std::string out(name.size() * 2, '\0');
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = zel::text::UpcaseUnit(name[i]);
    // The high byte goes first so that bytes sort like units: 0x0041 is stored as 00 41 and sorts
    // before 0x0100 as 01 00.
    out[2 * i] = static_cast<char>(c >> 8);
    out[2 * i + 1] = static_cast<char>(c & 0xFF);
  }
  return out;
}

bool NameFromBlob(std::string_view blob, size_t maxChars, std::u16string* name) {
  if (blob.size() % 2 != 0 || blob.size() / 2 > maxChars) return false;
  name->resize(blob.size() / 2);
  for (size_t i = 0; i < name->size(); ++i) {
    const auto lo = static_cast<unsigned char>(blob[2 * i]);
    const auto hi = static_cast<unsigned char>(blob[2 * i + 1]);
    (*name)[i] = static_cast<char16_t>(lo | (hi << 8));
  }
  return true;
}

}  // namespace zel::registry
