// The bounds on scenario files: each count and length is accepted at its limit and refused one
// past it, the size and nesting limits hold, and a file is never read past its limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "sim/scenario_limits.h"
#include "sim/scenario_loader.h"
#include "tests/sim/scratch_dir.h"

#include <nlohmann/json.hpp>

namespace sim {
namespace {
using Json = nlohmann::json;

// Builds scenario documents that hold a chosen number of one bounded thing, passes them to the
// loader as JSON text and compares the error message. Rows of a table drive one parameterised
// test, which calls a row's builder with the limit and then with one more. The builders share
// AddressText, which puts the low 16 bits of an index into the last two pairs (511 gives
// 00:00:00:00:01:ff). Nesting, text size and file size have separate tests after the table.
std::string AddressText(size_t i) {
  char text[18];
  std::snprintf(text, sizeof text, "00:00:00:00:%02zx:%02zx", (i >> 8) & 0xFF, i & 0xFF);
  return text;
}

// In nlohmann's brace syntax a list becomes an object only when each item is a pair that starts
// with a string. The one-item lists around the device and the service are therefore arrays, which
// is why errors name devices[0].services[0].
Json DocumentWithService(const Json& service) {
  return {{"devices", {{{"address", AddressText(0)}, {"services", {service}}}}}};
}

struct LimitCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  size_t limit;
  std::function<Json(size_t)> document;  // a document holding n of the bounded thing
  std::string error;  // when it holds limit + 1
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class ScenarioLimitTest : public ::testing::TestWithParam<LimitCase> {};

// The accepted document proves that the builder makes otherwise valid input, so the refusal of the
// next size can come only from the bound.
TEST_P(ScenarioLimitTest, AcceptsTheLimitAndRefusesOneMore) {
  const LimitCase& c = GetParam();
  Scenario s;
  const LoadResult atLimit = ParseScenario(c.document(c.limit).dump(), &s);
  EXPECT_TRUE(atLimit.ok) << atLimit.error;
  const LoadResult past = ParseScenario(c.document(c.limit + 1).dump(), &s);
  EXPECT_FALSE(past.ok);
  EXPECT_EQ(past.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, ScenarioLimitTest,
    ::testing::Values(
        LimitCase{"Devices", kMaxDevices,
                  [](size_t n) {
                    // Each device needs its own address, because a repeated one is refused as a
                    // duplicate and would hide the count.
                    Json devices = Json::array();
                    for (size_t i = 0; i < n; ++i) devices.push_back({{"address", AddressText(i)}});
                    return Json{{"devices", devices}};
                  },
                  "devices: more than 512 entries"},
        LimitCase{"DeviceName", kMaxDeviceNameBytes,
                  [](size_t n) {
                    return Json{{"devices", {{{"address", AddressText(0)},
                                              {"name", std::string(n, 'n')}}}}};
                  },
                  "devices[0].name: longer than 248 bytes"},
        LimitCase{"DeviceNameInMultiByteCharacters", kMaxDeviceNameBytes / 2,
                  [](size_t n) {
                    // The limit counts bytes, not characters: 124 of these fill the 248 bytes
                    // exactly, and 125 make 250.
                    std::string name;
                    for (size_t i = 0; i < n; ++i) name += "\xC3\xA9";  // two bytes each
                    return Json{{"devices", {{{"address", AddressText(0)}, {"name", name}}}}};
                  },
                  "devices[0].name: longer than 248 bytes"},
        LimitCase{"RadioName", kMaxDeviceNameBytes,
                  [](size_t n) {
                    return Json{{"radio", {{"address", AddressText(0)},
                                           {"name", std::string(n, 'r')}}}};
                  },
                  "radio.name: longer than 248 bytes"},
        LimitCase{"Services", kMaxServicesPerDevice,
                  [](size_t n) {
                    Json services = Json::array();
                    for (size_t i = 0; i < n; ++i) services.push_back({{"uuid", i}});
                    return Json{
                        {"devices", {{{"address", AddressText(0)}, {"services", services}}}}};
                  },
                  "devices[0].services: more than 64 entries"},
        LimitCase{"ServiceName", kMaxServiceNameBytes,
                  [](size_t n) {
                    return DocumentWithService({{"uuid", 1}, {"name", std::string(n, 's')}});
                  },
                  "devices[0].services[0].name: longer than 256 bytes"},
        LimitCase{"SdpAttributes", kMaxSdpAttributes,
                  [](size_t n) {
                    Json sdp = Json::object();
                    // The decimal digits are read as hexadecimal, so i from 0 to 256 gives 0x1000
                    // to 0x1256. The keys must differ, as equal ones would merge in the object.
                    for (size_t i = 0; i < n; ++i) sdp["0x" + std::to_string(1000 + i)] = "08 01";
                    return DocumentWithService({{"uuid", 1}, {"sdp", sdp}});
                  },
                  "devices[0].services[0].sdp: more than 256 members"},
        LimitCase{"SdpAttributeBytes", kMaxSdpAttributeBytes,
                  [](size_t n) {
                    std::string bytes;
                    // Each turn adds one byte, so n = 4 gives "CDab CDab ". The text is longer
                    // than n, which shows that the limit applies to decoded bytes.
                    for (size_t i = 0; i < n; ++i) bytes += i % 2 ? "ab " : "CD";
                    return DocumentWithService({{"uuid", 1}, {"sdp", {{"0x0200", bytes}}}});
                  },
                  R"(devices[0].services[0].sdp["0x0200"]: longer than 4096 bytes)"},
        LimitCase{"Faults", kMaxFaults,
                  [](size_t n) {
                    Json faults = Json::object();
                    for (size_t i = 0; i < n; ++i) faults["f" + std::to_string(i)] = true;
                    return Json{{"faults", faults}};
                  },
                  "faults: more than 256 members"},
        LimitCase{"FaultName", kMaxFaultNameBytes,
                  [](size_t n) { return Json{{"faults", {{std::string(n, 'f'), 1}}}}; },
                  "faults." + std::string(kMaxFaultNameBytes + 1, 'f') +
                      ": a fault name has 1 to 128 bytes"},
        LimitCase{"FaultText", kMaxFaultTextBytes,
                  [](size_t n) { return Json{{"faults", {{"answer", std::string(n, 'x')}}}}; },
                  "faults.answer: longer than 4096 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ScenarioLimitsTest, NestingIsBoundedBeforeParsing) {
  Scenario s;
  // At the limit the document parses (and is then refused for its shape).
  EXPECT_EQ(ParseScenario(Nested(kMaxJsonDepth), &s).error, "top level: not an object");
  EXPECT_EQ(ParseScenario(Nested(kMaxJsonDepth + 1), &s).error,
            "JSON nested deeper than 32 levels");
  // The text is just within the size limit and its brackets are never closed, so the depth must be
  // judged from the opening brackets alone.
  EXPECT_EQ(ParseScenario(std::string(kMaxScenarioBytes, '['), &s).error,
            "JSON nested deeper than 32 levels");
}

TEST(ScenarioLimitsTest, BracketsInsideStringsDoNotCountAsNesting) {
  Scenario s;
  // Forty brackets exceed the 32 levels. The escaped quote after them must not end the string for
  // the depth scan, or the brace behind it would be counted as nesting.
  const std::string name = std::string(40, '[') + "\\\"{";
  const LoadResult r = ParseScenario(
      R"({"radio": {"address": "00:11:22:33:44:55", "name": ")" + name + R"("}})", &s);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(s.radio->name, std::string(40, '[') + "\"{");
}

TEST(ScenarioLimitsTest, TextIsBoundedAt16Megabytes) {
  Scenario s;
  // At the limit the text goes on to the parser, which stops at its first byte.
  std::string text = "]" + std::string(kMaxScenarioBytes - 1, ' ');
  EXPECT_THAT(ParseScenario(text, &s).error, ::testing::StartsWith("parse error at line 1"));
  text += ' ';
  EXPECT_EQ(ParseScenario(text, &s).error, "larger than 16777216 bytes");
}

TEST(ScenarioLimitsTest, AFilePastTheLimitIsRefused) {
  sim_test::ScratchDir dir;
  const std::string path = dir.Write("big.json", "{}");
  std::filesystem::resize_file(path, kMaxScenarioBytes + 1);  // sparse: cheap to make
  Scenario s;
  EXPECT_EQ(LoadScenarioFile(path, &s).error, "larger than 16777216 bytes");
}

TEST(ScenarioLimitsTest, AnEndlessFileIsReadOnlyUpToTheLimit) {
  Scenario s;
  // The device never reports an end, so this call returns only because the loader stops by its own
  // count of bytes.
  EXPECT_EQ(LoadScenarioFile("/dev/zero", &s).error, "larger than 16777216 bytes");
}

}  // namespace
}  // namespace sim
