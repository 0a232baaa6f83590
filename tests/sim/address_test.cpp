// Text form of device addresses: what parses, what is refused, and the output form.
#include "sim/address.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

// Checks the conversion between address text and number in both directions, and that it is strict
// on input and uniform on output.
TEST(AddressTest, ParsesSixHexPairsOfEitherCase) {
  EXPECT_EQ(ParseAddress("00:11:22:33:44:55"), 0x001122334455u);
  EXPECT_EQ(ParseAddress("A4:c3:F0:85:1d:32"), 0xA4C3F0851D32u);
  EXPECT_EQ(ParseAddress("ff:ff:ff:ff:ff:ff"), kAddressMask);
}

TEST(AddressTest, RefusesAnythingElse) {
  // Several entries have the right length of 17 and fail on form alone: a leading space, an "0x"
  // prefix, or, in the last one, five colons with one out of place.
  for (const char* text : {"", "00:11:22:33:44", "00:11:22:33:44:55:66", "00:11:22:33:44:5",
                           "00-11-22-33-44-55", "001122334455", "00:11:22:33:44:5g",
                           " 0:11:22:33:44:55", "00:11:22:33:44:55 ", "0x:11:22:33:44:55",
                           "00:11:22:33:4455:"}) {
    EXPECT_EQ(ParseAddress(text), std::nullopt) << text;
  }
}

TEST(AddressTest, FormatsLowerCaseWithLeadingZeros) {
  EXPECT_EQ(FormatAddress(0x001122334455u), "00:11:22:33:44:55");
  EXPECT_EQ(FormatAddress(0xA4C3F0851D32u), "a4:c3:f0:85:1d:32");
  EXPECT_EQ(FormatAddress(0), "00:00:00:00:00:00");
}

TEST(AddressTest, FormatThenParseGivesTheAddressBack) {
  // Zero and kAddressMask are the two ends of the address range.
  for (Address a : {Address{0}, Address{1}, Address{0x025A11C01001}, kAddressMask}) {
    EXPECT_EQ(ParseAddress(FormatAddress(a)), a);
  }
}

}  // namespace
}  // namespace sim
