// The text forms of a device address, one parse for narrow and wide text.
#include "platform/text/device_address_text.h"

#include <cstring>

#include "platform/text/hex_digit.h"

namespace zel::text {
namespace {

constexpr size_t kColonsLength = 17;  // six pairs and five colons
constexpr size_t kPlainDigitsLength = 12;

template <typename Char>
bool Parse(std::basic_string_view<Char> text, DeviceAddressForm form, BYTE* out) {
  const bool colons = form == DeviceAddressForm::Colons;
  if (text.size() != (colons ? kColonsLength : kPlainDigitsLength)) return false;
  BYTE parsed[kDeviceAddressBytes];
  for (size_t i = 0; i < kDeviceAddressBytes; ++i) {
    const size_t at = i * (colons ? 3 : 2);
    if (colons && i > 0 && text[at - 1] != Char(':')) return false;
    const int high = HexDigitValue(text[at]);
    const int low = HexDigitValue(text[at + 1]);
    if (high < 0 || low < 0) return false;
    parsed[i] = static_cast<BYTE>(high << 4 | low);
  }
  std::memcpy(out, parsed, kDeviceAddressBytes);
  return true;
}

}  // namespace

bool ParseDeviceAddress(std::u16string_view text, DeviceAddressForm form, BYTE* out) {
  return Parse(text, form, out);
}

bool ParseDeviceAddress(std::string_view text, DeviceAddressForm form, BYTE* out) {
  return Parse(text, form, out);
}

}  // namespace zel::text
