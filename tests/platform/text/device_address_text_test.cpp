// The one parse of a device address's text: each form exactly, in narrow and wide text, and
// the output left alone by every refused text.
#include "platform/text/device_address_text.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace {

using zel::text::DeviceAddressForm;
using Bytes = std::array<BYTE, 6>;

constexpr Bytes kAddress = {0x00, 0x1A, 0x7D, 0xDA, 0x71, 0x13};
constexpr Bytes kPoison = {0xDE, 0xAD, 0xBE, 0xEF, 0xDE, 0xAD};

std::optional<Bytes> ParseNarrow(std::string_view text, DeviceAddressForm form) {
  Bytes out = kPoison;
  if (zel::text::ParseDeviceAddress(text, form, out.data())) return out;
  EXPECT_EQ(out, kPoison) << "a refused text must leave the output alone";
  return std::nullopt;
}

std::optional<Bytes> ParseWide(std::u16string_view text, DeviceAddressForm form) {
  Bytes out = kPoison;
  if (zel::text::ParseDeviceAddress(text, form, out.data())) return out;
  EXPECT_EQ(out, kPoison) << "a refused text must leave the output alone";
  return std::nullopt;
}

TEST(ParseDeviceAddress, ReadsExactlyItsFormInNarrowAndWideText) {
  struct Case {
    std::string_view text;
    DeviceAddressForm form;
    std::optional<Bytes> address;
  };
  using std::string_view_literals::operator""sv;
  const Case cases[] = {
      {"00:1a:7d:da:71:13", DeviceAddressForm::Colons, kAddress},
      {"00:1A:7D:DA:71:13", DeviceAddressForm::Colons, kAddress},
      {"00:1a:7D:dA:71:13", DeviceAddressForm::Colons, kAddress},
      {"001a7dda7113", DeviceAddressForm::PlainDigits, kAddress},
      {"001A7DDA7113", DeviceAddressForm::PlainDigits, kAddress},
      {"ff:ff:ff:ff:ff:ff", DeviceAddressForm::Colons, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      // Each form refuses the other.
      {"001a7dda7113", DeviceAddressForm::Colons, std::nullopt},
      {"00:1a:7d:da:71:13", DeviceAddressForm::PlainDigits, std::nullopt},
      // Shorter, longer, or with something around it.
      {"", DeviceAddressForm::Colons, std::nullopt},
      {"", DeviceAddressForm::PlainDigits, std::nullopt},
      {"00:1a:7d:da:71:1", DeviceAddressForm::Colons, std::nullopt},
      {"00:1a:7d:da:71:13:", DeviceAddressForm::Colons, std::nullopt},
      {"00:1a:7d:da:71:133", DeviceAddressForm::Colons, std::nullopt},
      {" 00:1a:7d:da:71:13", DeviceAddressForm::Colons, std::nullopt},
      {"001a7dda711", DeviceAddressForm::PlainDigits, std::nullopt},
      {"001a7dda71130", DeviceAddressForm::PlainDigits, std::nullopt},
      {"00:1a:7d:da:71:13\0"sv, DeviceAddressForm::Colons, std::nullopt},
      // Other separators, or none where one belongs.
      {"00-1a-7d-da-71-13", DeviceAddressForm::Colons, std::nullopt},
      {"00:1a:7d:da:71.13", DeviceAddressForm::Colons, std::nullopt},
      {"001:a7d:da:71:13:", DeviceAddressForm::Colons, std::nullopt},
      // A character that is no hex digit, in either place of a pair.
      {"g0:1a:7d:da:71:13", DeviceAddressForm::Colons, std::nullopt},
      {"00:1a:7d:da:71:1g", DeviceAddressForm::Colons, std::nullopt},
      {"0x1a7dda7113", DeviceAddressForm::PlainDigits, std::nullopt},
      {"001a7dda71 3", DeviceAddressForm::PlainDigits, std::nullopt},
      {"00:1a:7d:\0a:71:13"sv, DeviceAddressForm::Colons, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(ParseNarrow(c.text, c.form), c.address);
    const std::u16string wide(c.text.begin(), c.text.end());
    EXPECT_EQ(ParseWide(wide, c.form), c.address);
  }
}

TEST(ParseDeviceAddress, WideTextTakesNoLookAlikesOfDigitsOrColons) {
  struct Case {
    std::u16string_view text;
    DeviceAddressForm form;
  };
  const Case refused[] = {
      {u"\uFF10\uFF10:1a:7d:da:71:13", DeviceAddressForm::Colons},  // full-width digits
      {u"00\uFF1A1a:7d:da:71:13", DeviceAddressForm::Colons},       // full-width colon
      {u"00:1a:7d:da:71:1\u0663", DeviceAddressForm::Colons},       // Arabic-Indic digit three
      {u"0\u01301a7dda7113", DeviceAddressForm::PlainDigits},        // a unit whose low byte is '0'
      {u"00\u013A1a:7d:da:71:13", DeviceAddressForm::Colons},       // a unit whose low byte is ':'
  };
  for (size_t i = 0; i < std::size(refused); ++i)
    EXPECT_EQ(ParseWide(refused[i].text, refused[i].form), std::nullopt) << "case " << i;
}

}  // namespace
