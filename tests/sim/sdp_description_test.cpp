// Readable SDP attribute values in scenario files: each kind encodes as a device would send
// it, mistakes are refused with their path, and a loaded scenario holds the encoded bytes.
#include "sim/sdp_description.h"

#include <gtest/gtest.h>

#include "sim/scenario_limits.h"
#include "sim/scenario_loader.h"
#include "tests/sim/sdp_test_bytes.h"

namespace sim {
namespace {
using sim_test::HexBytes;

// Turns small JSON descriptions into SDP bytes and compares them with hex text, first value by
// value and then inside a whole scenario. Encode names the root "v", so each error path starts
// there, and on failure it returns nothing and fills the error if one was asked for. The size
// bound is a parameter, which lets one test use 7 bytes in place of 4096.
std::optional<SdpBytes> Encode(const char* json, std::string* error = nullptr, size_t maxBytes = 4096) {
  ReadProblem problem;
  SdpBytes out;
  if (!ReadSdpValueDescription(Json::parse(json), "v", maxBytes, &out, problem)) {
    if (error) *error = problem.Message();
    return std::nullopt;
  }
  return out;
}

// The first byte of an element holds its type in the upper five bits and a size code in the lower
// three; numbers follow with the high byte first. Text is type 4 with code 5, a one-byte length,
// so "Hi" is 25 02 48 69. In the nested row the inner sequences take 5 and 7 bytes, which gives
// the outer length 0c.
TEST(SdpDescriptionTest, EachKindEncodes) {
  struct Case {
    const char* json;
    const char* bytes;
  };
  const Case cases[] = {
      {R"({"uint8": 12})", "08 0c"},
      {R"({"uint16": "0x0019"})", "09 00 19"},
      {R"({"uint32": "0x00010001"})", "0a 00 01 00 01"},
      {R"({"uint64": 1})", "0b 00 00 00 00 00 00 00 01"},
      {R"({"int8": -1})", "10 ff"},
      {R"({"int16": -2})", "11 ff fe"},
      {R"({"int32": 7})", "12 00 00 00 07"},
      {R"({"int64": -9223372036854775808})", "13 80 00 00 00 00 00 00 00"},
      {R"({"uuid16": "0x1105"})", "19 11 05"},
      {R"({"uuid32": "0x0000110b"})", "1a 00 00 11 0b"},
      {R"({"uuid128": "0000110B-0000-1000-8000-00805f9b34fb"})",
       "1c 00 00 11 0b 00 00 10 00 80 00 00 80 5f 9b 34 fb"},
      {R"({"text": "Hi"})", "25 02 48 69"},
      {R"({"url": ""})", "45 00"},
      {R"({"bool": true})", "28 01"},
      {R"({"nil": null})", "00"},
      {R"({"alt": []})", "3d 00"},
      {R"({"seq": [{"seq": [{"uuid16": "0x0100"}]}, {"seq": [{"uuid16": "0x0003"}, {"uint8": 12}]}]})",
       "35 0c 35 03 19 01 00 35 05 19 00 03 08 0c"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<SdpBytes> bytes = Encode(c.json, &error);
    ASSERT_TRUE(bytes.has_value()) << c.json << ": " << error;
    EXPECT_EQ(*bytes, HexBytes(c.bytes)) << c.json;
  }
}

// The path goes down to the member at fault, as in v.seq[1].float for the second item of a
// sequence. Signed kinds take JSON numbers only, so "0x10" is refused for int16 although uint16
// accepts such strings. An object with two members is refused as a whole, since it does not say
// which kind is meant.
TEST(SdpDescriptionTest, MistakesAreRefusedWithTheirPath) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"({"uint8": 256})", "v.uint8: out of range (at most 255 = 0xff)"},
      {R"({"int8": 128})", "v.int8: out of range"},
      {R"({"int16": "0x10"})", "v.int16: not an integer"},
      {R"({"uuid16": -1})", "v.uuid16: negative"},
      {R"({"uuid128": "0000110b-0000-1000-8000-00805f9b34f"})",
       "v.uuid128: not a UUID (like \"0000110b-0000-1000-8000-00805f9b34fb\")"},
      {R"({"uuid128": "0000110b+0000-1000-8000-00805f9b34fb"})",
       "v.uuid128: not a UUID (like \"0000110b-0000-1000-8000-00805f9b34fb\")"},
      {R"({"bool": 1})", "v.bool: not true or false"},
      {R"({"nil": 0})", "v.nil: not null"},
      {R"({"seq": {}})", "v.seq: not an array of elements"},
      {R"({"seq": [{"uint8": 1}, {"float": 1.5}]})",
       "v.seq[1].float: unknown data element kind (use uint8, uint16, uint32, uint64, int8, int16, int32, "
       "int64, uuid16, uuid32, uuid128, text, url, bool, seq, alt or nil)"},
      {R"({"uint8": 1, "uint16": 2})", "v: not a data element (an object with one member: uint8, uint16, "
                                       "uint32, uint64, int8, int16, int32, int64, uuid16, uuid32, uuid128, "
                                       "text, url, bool, seq, alt or nil)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Encode(c.json, &error).has_value()) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
  }
}

TEST(SdpDescriptionTest, TheEncodedSizeIsBounded) {
  std::string error;
  // Two bytes of type and length plus five of text fill the 7 exactly.
  EXPECT_TRUE(Encode(R"({"text": "12345"})", &error, 7).has_value()) << error;
  // Eight characters exceed the bound before anything is encoded, so the error names the text
  // itself.
  EXPECT_FALSE(Encode(R"({"text": "12345678"})", &error, 7).has_value());
  EXPECT_EQ(error, "v.text: longer than 7 bytes");
  // Six characters pass that check but encode to 8 bytes, so the error names the whole value.
  EXPECT_FALSE(Encode(R"({"text": "123456"})", &error, 7).has_value());
  EXPECT_EQ(error, "v: encodes to more than 7 bytes");
  // Each text fits alone with 6 bytes; together with the sequence's own two they make 14.
  EXPECT_FALSE(Encode(R"({"seq": [{"text": "1234"}, {"text": "1234"}]})", &error, 7).has_value());
  EXPECT_EQ(error, "v: encodes to more than 7 bytes");
}

TEST(SdpDescriptionTest, AScenarioMayDescribeValuesReadablyOrInHex) {
  constexpr const char* kScenario = R"({
    "devices": [{
      "address": "02:5a:11:c0:10:01",
      "services": [{
        "uuid": "0x1105",
        "sdp": {
          "0x0001": {"seq": [{"uuid16": "0x1105"}]},
          "0x0004": "35 03 19 01 00",
          "0x0100": {"text": "OBEX Object Push"}
        }
      }]
    }]
  })";
  Scenario s;
  const LoadResult r = ParseScenario(kScenario, &s);
  ASSERT_TRUE(r.ok) << r.error;
  // The described values and the hex one end up in the same form, so code that uses the scenario
  // cannot tell how they were written.
  const SdpAttributes expected = {
      {0x0001, HexBytes("35 03 19 11 05")},
      {0x0004, HexBytes("35 03 19 01 00")},
      {0x0100, HexBytes("25 10 4f 42 45 58 20 4f 62 6a 65 63 74 20 50 75 73 68")},
  };
  EXPECT_EQ(s.devices.at(0).services.at(0).sdpAttributes, expected);

  // The value is one past 16 bits and sits inside a sequence, to show that the path through the
  // scenario and the path inside the description are joined into one.
  const LoadResult bad = ParseScenario(R"({"devices": [{"address": "02:5a:11:c0:10:01",
      "services": [{"uuid": 1, "sdp": {"0x0001": {"seq": [{"uuid16": 65536}]}}}]}]})", &s);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.error, "devices[0].services[0].sdp[\"0x0001\"].seq[0].uuid16: out of range (at most 65535 = 0xffff)");
}

}  // namespace
}  // namespace sim
