// libFuzzer target for the .reg importer, on a fresh in-memory registry per input. Whatever
// imports must export, and that export must import again and export to the same text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/reg_file.h"
#include "platform/registry/registry_setup.h"

namespace {

constexpr std::array<const char16_t*, 4> kHives = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER",
                                                   u"HKEY_LOCAL_MACHINE", u"HKEY_USERS"};
using HiveTexts = std::array<std::u16string, kHives.size()>;

HiveTexts ExportAll() {
  HiveTexts texts;
  for (size_t i = 0; i < kHives.size(); ++i)
    if (zel::registry::ExportRegText(kHives[i], &texts[i]) != ERROR_SUCCESS) std::abort();
  return texts;
}

std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

void Fresh() {
  if (zel::registry::UseInMemoryRegistry() != ERROR_SUCCESS) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fresh();
  zel::registry::RegFileError error;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (zel::registry::ImportRegText(input, &error) != ERROR_SUCCESS) {
    if (error.message.empty()) std::abort();  // every refusal says why
    return 0;
  }
  const HiveTexts first = ExportAll();
  Fresh();
  for (const auto& text : first)
    if (zel::registry::ImportRegText(Utf16Le(text), &error) != ERROR_SUCCESS) std::abort();
  if (ExportAll() != first) std::abort();
  return 0;
}
