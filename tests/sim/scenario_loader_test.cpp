// Scenario files: a full file loads field by field, defaults hold, and every kind of bad file
// is refused with the JSON path of its first bad field.
#include "sim/scenario_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/sim/scratch_dir.h"

namespace sim {
namespace {
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Checks the loader from both sides: this text and the structure built by ExpectedFullScenario
// describe the same world, and a table pairs bad documents with their exact messages. The two must
// be changed together, because parsing from text and loading from a file are both compared with
// the whole structure. The same structure also serves as old content in the output, to show that
// success replaces it and refusal leaves it alone. The last tests cover failures below the level
// of fields: syntax, number overflow, encoding and file access.
constexpr const char* kFullScenario = R"({
  "radio": {
    "address": "00:1A:7D:DA:71:13", "name": "LAB-PC", "class": "0x1c010c",
    "manufacturer": 10, "hciVersion": 9, "hciRevision": "0x2ec", "lmpVersion": 9,
    "lmpSubversion": 8891, "poweredOn": false, "discoverable": true, "connectable": false
  },
  "devices": [
    {
      "address": "a4:c3:f0:85:1d:32", "name": "Tablet \u00e9", "class": 5898764,
      "paired": true, "trusted": true, "remembered": true, "connected": true, "lowEnergy": true,
      "services": [
        { "uuid": "0x1106", "name": "FTP", "rfcommChannel": 30, "enabled": false,
          "sdp": { "0x0001": "35 03 19 11 06", "0xFFFF": "" } },
        { "uuid": 4363, "psm": "0x1001" }
      ]
    },
    { "address": "00:00:00:00:00:01" }
  ],
  "faults": { "sdp.fail": true, "obex.code": -195, "modem.answer": "BUSY" }
})";

// Written out by hand and not taken from the loader, so a field that is read wrongly cannot also
// be wrong here. The text mixes plain numbers and "0x..." strings to cover both spellings.
Scenario ExpectedFullScenario() {
  Scenario s;
  LocalRadio r;
  // The first pair of the address text is the highest byte of the number.
  r.address = 0x001A7DDA7113;
  r.name = "LAB-PC";
  r.classOfDevice = 0x1C010C;
  r.manufacturer = 10;
  r.hciVersion = 9;
  r.hciRevision = 0x2EC;
  r.lmpVersion = 9;
  r.lmpSubversion = 8891;
  r.poweredOn = false;
  r.discoverable = true;
  r.connectable = false;
  s.radio = r;

  RemoteDevice tablet;
  tablet.address = 0xA4C3F0851D32;
  tablet.name = "Tablet \xC3\xA9";
  // The text gives this one as a plain number; in hexadecimal it is 0x5A020C.
  tablet.classOfDevice = 5898764;
  tablet.paired = tablet.trusted = tablet.remembered = tablet.connected = true;
  tablet.lowEnergy = true;
  Service ftp;
  ftp.uuid16 = 0x1106;
  ftp.name = "FTP";
  ftp.rfcommChannel = 30;
  ftp.enabled = false;
  // An attribute with empty hex text is kept with no bytes, not dropped.
  ftp.sdpAttributes = {{0x0001, {0x35, 0x03, 0x19, 0x11, 0x06}}, {0xFFFF, {}}};
  Service sink;
  sink.uuid16 = 4363;
  sink.psm = 0x1001;
  tablet.services = {ftp, sink};

  RemoteDevice bare;
  bare.address = 1;
  s.devices = {tablet, bare};
  // Fault values keep their JSON kind: a boolean, a 64-bit integer and a text.
  s.faults = {{"sdp.fail", true}, {"obex.code", std::int64_t{-195}}, {"modem.answer", "BUSY"}};
  return s;
}

TEST(ScenarioLoaderTest, ReadsEveryField) {
  Scenario s;
  const LoadResult r = ParseScenario(kFullScenario, &s);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(s, ExpectedFullScenario());
}

TEST(ScenarioLoaderTest, AbsentFieldsTakeTheirDefaults) {
  Scenario s;
  ASSERT_TRUE(ParseScenario(R"({"radio": {"address": "00:00:00:00:00:02"},
                               "devices": [{"address": "00:00:00:00:00:03",
                                            "services": [{"uuid": 1}]}]})",
                            &s)
                  .ok);
  // Only the address is set, so the comparison ties the loader's defaults to the initial values of
  // the structures. A changed initial value changes both sides and passes here.
  LocalRadio radio;
  radio.address = 2;
  EXPECT_EQ(s.radio, radio);
  ASSERT_EQ(s.devices.size(), 1u);
  RemoteDevice device;
  device.address = 3;
  Service service;
  service.uuid16 = 1;
  device.services = {service};
  EXPECT_EQ(s.devices[0], device);
  // Stated separately because the comparison above would also hold if both sides were disabled.
  EXPECT_TRUE(s.devices[0].services[0].enabled);
}

TEST(ScenarioLoaderTest, AnEmptyDocumentIsAWorldWithoutRadioOrDevices) {
  // Starting from a full scenario shows that a parse replaces the output and does not merge into
  // it: the old radio, devices and faults must all be gone.
  Scenario s = ExpectedFullScenario();
  ASSERT_TRUE(ParseScenario(" {} ", &s).ok);
  EXPECT_EQ(s, Scenario{});
}

TEST(ScenarioLoaderTest, LoadsTheSameFromAFile) {
  sim_test::ScratchDir dir;
  Scenario s;
  const LoadResult r = LoadScenarioFile(dir.Write("full.json", kFullScenario), &s);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(s, ExpectedFullScenario());
}

TEST(ScenarioLoaderTest, TheDocumentedExampleLoads) {
  // The path comes from the build. If the document cannot be opened the text stays empty, and the
  // search for the fence fails the test.
  std::ifstream doc(ZEL_SCENARIO_DOC);
  std::stringstream text;
  text << doc.rdbuf();
  const std::string md = text.str();
  const size_t begin = md.find("```json\n");
  ASSERT_NE(begin, std::string::npos);
  // The opening fence with its newline is 8 characters long. The search starts behind it, or it
  // would find the opening fence again. With begin = 100 and end = 300 the example is the 192
  // characters from 108 on.
  const size_t end = md.find("```", begin + 8);
  ASSERT_NE(end, std::string::npos);
  Scenario s;
  const LoadResult r = ParseScenario(md.substr(begin + 8, end - begin - 8), &s);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(s.radio.has_value());
  EXPECT_EQ(s.devices.size(), 1u);
  EXPECT_EQ(s.faults.size(), 3u);
}

struct BadCase {
  const char* json;
  const char* error;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.json; }

class BadScenarioTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadScenarioTest, IsRefusedWithThePathOfTheBadField) {
  // The output starts with known content, so a loader that wrote fields before it met the bad one
  // would be caught below.
  Scenario s = ExpectedFullScenario();
  const LoadResult r = ParseScenario(GetParam().json, &s);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, GetParam().error);
  EXPECT_EQ(s, ExpectedFullScenario()) << "a refused file must leave the output alone";
}

// These macros join adjacent string literals, so their arguments must be literals too.
#define ADDR "\"address\": \"00:11:22:33:44:55\""
#define DEV(fields) "{\"devices\": [{" ADDR fields "}]}"
// The extra fields follow the uuid and so begin with a comma: ", \"psm\": 2" gives a device whose
// one service is {"uuid": 1, "psm": 2}. The uuid is there so that its absence is not the error
// reported.
#define SVC(fields) DEV(", \"services\": [{\"uuid\": 1" fields "}]")

INSTANTIATE_TEST_SUITE_P(
    Documents, BadScenarioTest,
    ::testing::Values(
        BadCase{"[]", "top level: not an object"},
        BadCase{"\"radio\"", "top level: not an object"},
        BadCase{R"({"device": []})", "device: unknown field"},
        BadCase{"{\"a\\nb\": 1}", R"(["a\nb"]: unknown field)"},
        BadCase{R"({"radio": 1})", "radio: not an object"},
        BadCase{R"({"radio": {}})", "radio.address: missing"},
        BadCase{R"({"radio": {)" ADDR R"(, "colour": "red"}})", "radio.colour: unknown field"},
        BadCase{R"({"radio": {)" ADDR R"(, "name": 5}})", "radio.name: not a string"},
        BadCase{R"({"radio": {)" ADDR R"(, "poweredOn": "yes"}})",
                "radio.poweredOn: not true or false"},
        BadCase{R"({"radio": {)" ADDR R"(, "hciVersion": 256}})",
                "radio.hciVersion: out of range (at most 255 = 0xff)"},
        BadCase{R"({"radio": {)" ADDR R"(, "manufacturer": "0x10000"}})",
                "radio.manufacturer: out of range (at most 65535 = 0xffff)"},
        BadCase{R"({"radio": {)" ADDR R"(, "class": -1}})", "radio.class: negative"},
        BadCase{R"({"radio": {)" ADDR R"(, "class": 1.5}})",
                R"(radio.class: not an unsigned integer (a number or a "0x..." string))"},
        BadCase{R"({"radio": {)" ADDR R"(, "class": "12"}})",
                R"(radio.class: not an unsigned integer (a number or a "0x..." string))"},
        BadCase{R"({"radio": {)" ADDR R"(, "class": "0x"}})",
                R"(radio.class: not an unsigned integer (a number or a "0x..." string))"},
        BadCase{R"({"radio": {)" ADDR R"(, "class": "0x1000000"}})",
                "radio.class: out of range (at most 16777215 = 0xffffff)"},
        BadCase{R"({"radio": {)" ADDR R"(, "class": 18446744073709551616}})",
                R"(radio.class: not an unsigned integer (a number or a "0x..." string))"},
        BadCase{R"({"devices": {}})", "devices: not an array"},
        BadCase{R"({"devices": [5]})", "devices[0]: not an object"},
        BadCase{R"({"devices": [{}]})", "devices[0].address: missing"},
        BadCase{R"({"devices": [{)" ADDR R"(}, {"address": "00:11:22:33:44"}]})",
                "devices[1].address: not a Bluetooth address"},
        BadCase{R"({"devices": [{"address": 17}]})", "devices[0].address: not a Bluetooth address"},
        BadCase{R"({"devices": [{)" ADDR R"(}, {"address": "00:11:22:33:44:56"}, {)" ADDR "}]}",
                "devices[2].address: same address as devices[0]"},
        BadCase{DEV(", \"lowEnergy\": null"), "devices[0].lowEnergy: not true or false"},
        BadCase{DEV(", \"services\": {}"), "devices[0].services: not an array"},
        BadCase{DEV(", \"services\": [[]]"), "devices[0].services[0]: not an object"},
        BadCase{DEV(", \"services\": [{\"name\": \"x\"}]"), "devices[0].services[0].uuid: missing"},
        BadCase{SVC(", \"port\": 3"), "devices[0].services[0].port: unknown field"},
        BadCase{DEV(", \"services\": [{\"uuid\": 65536}]"),
                "devices[0].services[0].uuid: out of range (at most 65535 = 0xffff)"},
        BadCase{SVC(", \"rfcommChannel\": 0"),
                "devices[0].services[0].rfcommChannel: 0 is not an RFCOMM channel"},
        BadCase{SVC(", \"rfcommChannel\": 31"),
                "devices[0].services[0].rfcommChannel: out of range (at most 30 = 0x1e)"},
        BadCase{SVC(", \"psm\": 2"),
                "devices[0].services[0].psm: not an L2CAP PSM (odd, with the upper byte even)"},
        BadCase{SVC(", \"psm\": \"0x0101\""),
                "devices[0].services[0].psm: not an L2CAP PSM (odd, with the upper byte even)"},
        BadCase{SVC(", \"rfcommChannel\": 3, \"psm\": 1"),
                "devices[0].services[0]: has both rfcommChannel and psm"},
        BadCase{SVC(", \"enabled\": 1"), "devices[0].services[0].enabled: not true or false"},
        BadCase{SVC(", \"sdp\": []"), "devices[0].services[0].sdp: not an object"},
        BadCase{SVC(", \"sdp\": {\"256\": \"00\"}"),
                R"(devices[0].services[0].sdp["256"]: not an attribute id ("0x0000" to "0xffff"))"},
        BadCase{SVC(", \"sdp\": {\"0x10000\": \"00\"}"),
                R"(devices[0].services[0].sdp["0x10000"]: )"
                R"(not an attribute id ("0x0000" to "0xffff"))"},
        BadCase{SVC(", \"sdp\": {\"0x0001\": \"3\"}"),
                R"(devices[0].services[0].sdp["0x0001"]: not hex bytes (like "35 03 19 11 05"))"},
        BadCase{SVC(", \"sdp\": {\"0x0001\": \"3 5\"}"),
                R"(devices[0].services[0].sdp["0x0001"]: not hex bytes (like "35 03 19 11 05"))"},
        BadCase{SVC(", \"sdp\": {\"0x0001\": \"0x35\"}"),
                R"(devices[0].services[0].sdp["0x0001"]: not hex bytes (like "35 03 19 11 05"))"},
        BadCase{SVC(", \"sdp\": {\"0x0001\": [53]}"),
                R"(devices[0].services[0].sdp["0x0001"]: not hex bytes (like "35 03 19 11 05"))"},
        BadCase{R"({"faults": []})", "faults: not an object"},
        BadCase{R"({"faults": {"": true}})", R"(faults[""]: a fault name has 1 to 128 bytes)"},
        BadCase{R"({"faults": {"x": 1.5}})",
                "faults.x: not true/false, a 64-bit integer or a string"},
        BadCase{R"({"faults": {"x": null}})",
                "faults.x: not true/false, a 64-bit integer or a string"},
        BadCase{R"({"faults": {"x": {}}})",
                "faults.x: not true/false, a 64-bit integer or a string"},
        BadCase{R"({"faults": {"x": 9223372036854775808}})",
                "faults.x: not true/false, a 64-bit integer or a string"},
        // A name given twice in one object: the parser would keep only the last.
        BadCase{R"({"radio": {)" ADDR R"(}, "radio": {)" ADDR "}}", "radio: given twice"},
        BadCase{R"({"radio": {)" ADDR R"(}, "ra\u0064io": {)" ADDR "}}", "radio: given twice"},
        BadCase{R"({"devices": [], "faults": {}, "devices": []})", "devices: given twice"},
        BadCase{R"({"radio": {)" ADDR R"(, "name": "a", "name": "a"}})", "radio.name: given twice"},
        BadCase{R"({"devices": [{)" ADDR R"(}, {"address": "00:11:22:33:44:56", )" ADDR "}]}",
                "devices[1].address: given twice"},
        BadCase{SVC(", \"sdp\": {\"0x0001\": \"00\", \"0x0001\": \"01\"}"),
                R"(devices[0].services[0].sdp["0x0001"]: given twice)"},
        BadCase{R"({"faults": {"obex.put": 1, "obex.put": 2}})", R"(faults["obex.put"]: given twice)"},
        BadCase{R"({"platform": {"missingBluetoothExports": ["a", "b"]}, "devices": [1, [], {"x": 1, "x": 1}]})",
                "devices[2].x: given twice"},
        // Equal names in different objects are no repeat; the first problem is still the field's.
        BadCase{R"({"radio": {"name": 1}, "devices": [{"name": 2}]})", "radio.address: missing"},
        // The first problem wins, in document order of the sections.
        BadCase{R"({"radio": {}, "devices": 1})", "devices: not an array"},
        BadCase{R"({"radio": {}, "devices": [], "faults": {"x": null}})",
                "radio.address: missing"}));

#undef SVC
#undef DEV
#undef ADDR

TEST(ScenarioLoaderTest, SyntaxErrorsSayWhere) {
  Scenario s;
  // The stray brace is on the second line behind two spaces, the seven characters of "radio" in
  // quotes, a colon and a space, which makes it column 12.
  const LoadResult r = ParseScenario("{\n  \"radio\": }", &s);
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.error, StartsWith("parse error at line 2, column 12: syntax error"));
}

TEST(ScenarioLoaderTest, NumbersTooLargeForTheParserAreAnErrorToo) {
  Scenario s;
  // The syntax is valid but the value exceeds a double, which the parser reports as a different
  // kind of error from a syntax error. The loader must turn that into a result too.
  const std::string huge = "1" + std::string(400, '0') + "e99999";
  const LoadResult r = ParseScenario(R"({"faults": {"x": )" + huge + "}}", &s);
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.error, StartsWith("number overflow parsing '1000"));
  // The number alone has 407 characters. The 160 include the three dots, so 157 bytes of the
  // message remain.
  EXPECT_EQ(r.error.size(), 160u) << "quoted text is cut short";
  EXPECT_THAT(r.error, ::testing::EndsWith("..."));
}

TEST(ScenarioLoaderTest, SyntaxErrorsQuoteNoRawControlOrNonAsciiBytes) {
  // A control byte in a key, a byte that UTF-8 never uses, an escape byte outside a string and a
  // delete byte inside a literal each reach the parser's message by a different way.
  for (const char* text : {"{\"a\x01\": 1}", "{\"\xff\": 1}", "\x1b[2J", "{\"a\": tru\x7f}"}) {
    Scenario s;
    const LoadResult r = ParseScenario(text, &s);
    ASSERT_FALSE(r.ok);
    for (char c : r.error) {
      // The test works for both kinds of char: a byte from 0x80 up is negative and fails the first
      // half, or is positive and fails the second. The cast makes the failure text show it as 128
      // to 255.
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(static_cast<unsigned char>(c))
                                          << " in: " << r.error;
    }
  }
}

TEST(ScenarioLoaderTest, NamesAreCheckedAsUtf8ByTheParser) {
  Scenario s;
  // 0xC3 opens a two-byte character, but 0x28 cannot continue one. The bytes stand in an ordinary
  // literal because a raw string would keep the escapes as text.
  const LoadResult r = ParseScenario(R"({"radio": {"address": "00:11:22:33:44:55", "name": ")"
                                     "\xC3\x28\"}}",
                                     &s);
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.error, HasSubstr("ill-formed UTF-8"));
}

TEST(ScenarioLoaderTest, FileErrorsSayWhatWentWrong) {
  sim_test::ScratchDir dir;
  Scenario s;
  EXPECT_EQ(LoadScenarioFile((dir.Path() / "absent.json").string(), &s).error,
            "cannot open: No such file or directory");
  // On Linux a directory can be opened for reading and fails only at the first read, so this
  // reaches a different error from the absent file.
  EXPECT_EQ(LoadScenarioFile(dir.Path().string(), &s).error, "cannot read: Is a directory");
  // An empty file is a syntax error, unlike {}, which is a valid scenario with nothing in it.
  EXPECT_THAT(LoadScenarioFile(dir.Write("empty.json", ""), &s).error,
              StartsWith("parse error at line 1, column 1"));
}

}  // namespace
}  // namespace sim
