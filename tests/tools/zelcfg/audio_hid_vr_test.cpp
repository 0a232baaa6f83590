// "zelcfg audio", "zelcfg hid" and "zelcfg vr" in-process over the built-in world and a small
// scenario: what a user sees of states, settings, typed reports and voice-recognition statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "platform/kernel/clock.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using zelcfg_test::FailureCase;
using zelcfg_test::kPhone;
using zelcfg_test::Outcome;

// Runs whole command lines in-process and compares exit code, standard output and error text with
// what a user should see. The audio tests store settings and read them back in a later run, so
// state has to survive between runs within one test. The HID test compares the raw bytes of
// reports, and the voice-recognition test takes its statuses from a scenario file written on the
// spot. The last test gathers the wrong command lines, which end with the usage exit code and one
// line of error text.
constexpr char kHeadset[] = "02:5a:11:c0:20:01";

class AudioHidVrTest : public zelcfg_test::ZelcfgWorldTest {
 protected:
  // Stores a settings record for the device before a command runs. The assertion needs a void
  // function, and its failure leaves only this helper, not the calling test.
  static void SaveRecord(const BYTE (&bda)[6]) {
    CBTDevCfg record(zel::config::FormatDeviceAddress(bda).c_str());
    ASSERT_EQ(record.Save(), ERROR_SUCCESS);
  }
  // A member rather than a local, so the manual clock is in place for each command a test runs.
  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
};

TEST_F(AudioHidVrTest, AudioShowsStatesAndStoresSettings) {
  SaveRecord({0x02, 0x5A, 0x11, 0xC0, 0x20, 0x01});
  Outcome r = Run({"audio", kHeadset, "set", "need-sco", "off"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "saved\n");
  r = Run({"audio", kHeadset, "set", "contact-access", "authorize"});
  // Success is 5 for this call, not 0, and contact-access prints that result where need-sco prints
  // only "saved".
  EXPECT_EQ(r.out, "HEADSET_CONFIG_SUCCESS (5)\n");
  r = Run({"audio", kHeadset});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_THAT(r.out, StartsWith("INITIALIZE                     CONFIG_SUCCESS (0)\n"
                                "AG                             disconnected\n"));
  EXPECT_THAT(r.out, HasSubstr("STEREO CONNECTED (ANY DEVICE)  no\n"));
  EXPECT_THAT(r.out, HasSubstr("CONTACT ACCESS                 authorize\n"));
  // The value given as "off" is read back as 0 by a separate run, so it was stored and not just
  // echoed.
  EXPECT_THAT(r.out, HasSubstr("NEED SCO                       0\n"));
}

TEST_F(AudioHidVrTest, ConnectingShowsTheResultThenTheStatesAsTheyCome) {
  const Outcome r = Run({"audio", kHeadset, "connect", "headset"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // The two matchers fix the order: the result of the call comes first and the connection state
  // last.
  EXPECT_THAT(r.out, StartsWith("HEADSET_CONFIG_SUCCESS (5), extended 0x00000000\n"));
  EXPECT_THAT(r.out, EndsWith("headset connected\n"));
  const Outcome refused = Run({"audio", kPhone, "connect", "stereo"});  // the phone has no audio sink
  EXPECT_EQ(refused.code, kExitFailure);
  // The refusal is printed on standard output like a success, and only the exit code marks the
  // failure.
  EXPECT_THAT(refused.out, StartsWith("HEADSET_CONFIG_ERRORCONNECTINGTOHEADSET (8), extended 0x81000102\n"));
}

TEST_F(AudioHidVrTest, TypedTextShowsTheReportsTheHostReceived) {
  const Outcome r = Run({"hid", kPhone, "type", "a!"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // Each character gives two reports, key down and key up. After a1 and report id 01 come the
  // modifier byte, a reserved byte and six key slots. The letter a is key 04; the exclamation mark
  // is key 1e with the shift modifier 02, which stays set in the release report.
  EXPECT_EQ(r.out,
            "hid connected\n"
            "a1 01 00 00 04 00 00 00 00 00\n"
            "a1 01 00 00 00 00 00 00 00 00\n"
            "a1 01 02 00 1e 00 00 00 00 00\n"
            "a1 01 02 00 00 00 00 00 00 00\n"
            "4 reports received\n");
  const Outcome mouse = Run({"hid", kPhone, "mouse", "-1", "2", "1"});
  // The arguments are x, y and buttons, but the report puts buttons first: 01, then ff for -1,
  // then 02, and a final 00.
  EXPECT_EQ(mouse.out, "hid connected\na1 02 01 ff 02 00\n1 report received\n");
  EXPECT_EQ(Run({"hid", kPhone, "disconnect"}).out, "hid not connected\n");  // typing ended its link
  const Outcome keyboard = Run({"hid", "keyboard", "on"});
  EXPECT_EQ(keyboard.out, "keyboard simulation on\n");
  EXPECT_THAT(Run({"hid", kPhone, "status"}).out, HasSubstr("HID CONNECTED               no\n"));
}

TEST_F(AudioHidVrTest, VoiceRecognitionStatusesFollowTheOperation) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "zelcfg-vr-test.json";
  {
    // The inner block closes the stream, so the scenario is fully on disk before the command reads
    // it.
    std::ofstream out(file);
    out << R"({"radio": {"address": "02:5a:11:c0:00:01"},
               "vr": [{"operation": "done", "status": 7, "text": "finished"}, {"operation": 1, "status": 9}]})";
  }
  const Outcome r = Run({"--scenario", file.string(), "vr", "done"});
  std::filesystem::remove(file);
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // The scenario scripts two statuses, but only the one listed for "done" appears; status 9
  // belongs to operation 1.
  EXPECT_EQ(r.out, "initialize ZEL_VR_SUCCESS\nvr-status 7 \"finished\"\n");

  SaveRecord({0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01});
  const Outcome on = Run({"vr", kPhone, "on"});
  EXPECT_EQ(on.code, kExitOk) << on.err;
  EXPECT_EQ(on.out, "voice recognition on\nconfig-reset\n");
}

TEST_F(AudioHidVrTest, WrongArgumentsGiveOneLine) {
  // Each case holds the arguments, the exit code and the complete error text. The accented letter
  // is two bytes in UTF-8, and the message names the first, 0xc3. The mouse range of -128 to 255
  // admits both signed and unsigned byte values.
  const FailureCase cases[] = {
      {{"audio"}, kExitUsage, "zelcfg: 'audio' takes ADDR [connect|disconnect ROLE | set NAME VALUE] (try 'zelcfg help')\n"},
      {{"audio", "nowhere"}, kExitUsage, "zelcfg: 'nowhere' is not a device address (like 00:1a:7d:da:71:13)\n"},
      {{"audio", kHeadset, "connect", "phone"}, kExitUsage,
       "zelcfg: 'phone' is not a role (headset, stereo, source, video, speakerphone)\n"},
      {{"audio", kHeadset, "set", "need-sco", "maybe"}, kExitUsage, "zelcfg: 'need-sco' takes on or off, not 'maybe'\n"},
      {{"audio", kHeadset, "set", "volume", "3"}, kExitUsage,
       "zelcfg: 'volume' is not an audio setting (try 'zelcfg help')\n"},
      {{"hid", kPhone, "type", "caf\xc3\xa9"}, kExitUsage, "zelcfg: character 0xc3 cannot be typed\n"},
      {{"hid", kPhone, "mouse", "300", "0"}, kExitUsage, "zelcfg: '300' is not a value from -128 to 255\n"},
      {{"hid", "keyboard", "maybe"}, kExitUsage, "zelcfg: 'hid keyboard' takes on or off\n"},
      {{"vr", "sing"}, kExitUsage, "zelcfg: 'vr' takes ADDR on|off, or train|cancel|hangup|done|back (try 'zelcfg help')\n"},
  };
  ExpectOneLineFailures(cases);
}

}  // namespace
}  // namespace zelcfg
