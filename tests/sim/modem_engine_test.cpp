// The simulated phone modem: how GSM and CDMA phones answer the dialer's commands, the
// scenario's switches, and the modem faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/modem_engine.h"
#include "sim/scenario_loader.h"
#include "sim/world.h"

namespace {

using sim::ModemDescription;
using sim::ModemEngine;
using sim::ModemKind;

// The base phone for these tests. Fields not set here keep their ModemDescription defaults, and
// the expected replies count on them, for example on the echo being on.
ModemDescription Gsm() {
  ModemDescription m;
  m.port = 5;
  m.model = "+GMM: Nokia 6310i";
  m.operatorId = "20404";
  m.operatorName = "vodafone NL";
  return m;
}

// Starts from the GSM phone, so the port and operator name are shared; only the kind, model and
// operator id differ.
ModemDescription Cdma() {
  ModemDescription m = Gsm();
  m.kind = ModemKind::Cdma;
  m.model = "+GMM: Motorola CDMA Q2 Phone";
  m.operatorId.clear();
  return m;
}

// Everything the modem sends for the bytes, joined, and the largest delay.
std::string Joined(ModemEngine& modem, const std::string& bytes, std::uint32_t* delay = nullptr) {
  std::string all;
  for (const sim::ModemOutput& o : modem.Receive(bytes)) {
    all += o.bytes;
    // Takes the maximum with what the caller's variable already holds, so the caller must set it
    // to 0 first.
    if (delay) *delay = std::max(*delay, o.delayMs);
  }
  return all;
}

// The same command can succeed on one kind of phone and fail on the other: AT+CAD? is answered
// only by CDMA, AT+CGREG? only by GSM. A dial string ending in ";" is a voice call and gets OK,
// while *99# and #777 open a data connection and get CONNECT.
TEST(ModemEngine, AnswersTheDialersCommandsAsPhonesDo) {
  struct Case {
    ModemDescription modem;
    const char* command;
    const char* reply;  // after the echo
  } cases[] = {
      {Gsm(), "AT", "\r\nOK\r\n"},
      {Gsm(), "at+gmm", "\r\n+GMM: Nokia 6310i\r\n\r\nOK\r\n"},
      {Gsm(), "AT+CAD?", "\r\nERROR\r\n"},
      {Gsm(), "AT+CGREG?", "\r\n+CGREG: 0,1\r\n\r\nOK\r\n"},
      {Gsm(), "AT+COPS?", "\r\n+COPS: 0,0,\"vodafone NL\"\r\n\r\nOK\r\n"},
      {Gsm(), "AT+CGDCONT=?", "\r\n+CGDCONT: (1-3),\"IP\",,,(0-2),(0-4)\r\n\r\nOK\r\n"},
      {Gsm(), "AT+CGDCONT=1,\"IP\",\"internet\"", "\r\nOK\r\n"},
      {Gsm(), "ATD0123456789;", "\r\nOK\r\n"},
      {Gsm(), "ATD*99#", "\r\nCONNECT\r\n"},
      {Gsm(), "AT+CDV=0123", "\r\nERROR\r\n"},
      {Gsm(), "AT+CHUP", "\r\nOK\r\n"},
      {Gsm(), "AT+FOO", "\r\nERROR\r\n"},
      {Cdma(), "AT+CAD?", "\r\n1\r\n\r\nOK\r\n"},
      {Cdma(), "AT+CGREG?", "\r\nERROR\r\n"},
      {Cdma(), "AT+COPS?", "\r\nERROR\r\n"},
      {Cdma(), "AT+CDV=0123", "\r\nOK\r\n"},
      {Cdma(), "AT+CHV", "\r\nOK\r\n"},
      {Cdma(), "ATD#777", "\r\nCONNECT\r\n"},
  };
  for (const Case& c : cases) {
    // A new engine for each row, so that a dialled call or a changed setting can't affect the next
    // one. With the echo, "AT" is expected to give "AT\r" followed by "\r\nOK\r\n".
    ModemEngine modem(c.modem);
    EXPECT_EQ(Joined(modem, std::string(c.command) + "\r"), std::string(c.command) + "\r" + c.reply) << c.command;
  }
}

// The first command only picks the format, and the engine remembers it for later queries. The
// reply then carries the id 20404 in place of the name that the default format 0 gives.
TEST(ModemEngine, NumericOperatorAfterItsFormatIsChosen) {
  ModemEngine modem(Gsm());
  Joined(modem, "AT+COPS=3,2\r");
  EXPECT_EQ(Joined(modem, "AT+COPS?\r"), "AT+COPS?\r\r\n+COPS: 0,2,\"20404\",2\r\n\r\nOK\r\n");
}

TEST(ModemEngine, EchoCaseDelayAndScriptedAnswers) {
  ModemDescription m = Gsm();
  m.echo = false;
  m.lowerCase = true;
  m.delayMs = 1500;
  // The key is upper case but also matches "at+gmm" below. The scripted reply is sent as written:
  // its OK stays in capitals although lowerCase turns the modem's own into ok.
  m.answers["AT+GMM"] = "\r\n+GMM: samsung SGH\r\n\r\nOK\r\n";
  ModemEngine modem(m);
  std::uint32_t delay = 0;
  EXPECT_EQ(Joined(modem, "AT\r", &delay), "\r\nok\r\n");
  EXPECT_EQ(delay, 1500u);
  EXPECT_EQ(Joined(modem, "at+gmm\r"), "\r\n+GMM: samsung SGH\r\n\r\nOK\r\n");
  EXPECT_EQ(Joined(modem, "ATE1\r"), "\r\nok\r\n");  // echoed from the next command on
  EXPECT_EQ(Joined(modem, "A"), "");                        // nothing until the CR
  // The two pieces form one command, and its echo comes back whole once the CR arrives.
  EXPECT_EQ(Joined(modem, "T\r"), "AT\r\r\nok\r\n");
}

// The digit after *** chooses the context, here 2, and its access point must be among the
// accounts. Defining context 2 again replaces the wrong name, so the same dial string then
// connects. With no accounts listed, as in the command table, *99# connects without any context
// defined.
TEST(ModemEngine, DataDialNeedsAnAcceptedAccessPoint) {
  ModemDescription m = Gsm();
  m.accounts = {"internet.example"};
  ModemEngine modem(m);
  Joined(modem, "AT+CGDCONT=2,\"IP\",\"wrong.example\"\r");
  EXPECT_EQ(Joined(modem, "ATD*99***2#\r"), "ATD*99***2#\r\r\nNO CARRIER\r\n");
  Joined(modem, "AT+CGDCONT=2,\"IP\",\"internet.example\"\r");
  EXPECT_EQ(Joined(modem, "ATD*99***2#\r"), "ATD*99***2#\r\r\nCONNECT\r\n");
  EXPECT_TRUE(modem.Connected());
}

TEST(ModemEngine, FaultsSilenceFloodRingAndDialAnswer) {
  sim::ScopedWorld world;
  ModemEngine modem(Gsm());
  world->SetFault("modem.answer", std::string("BUSY"));
  EXPECT_EQ(Joined(modem, "ATD123;\r"), "ATD123;\r\r\nBUSY\r\n");
  world->ClearFault("modem.answer");
  world->SetFault("modem.unsolicited", std::string("RING"));
  EXPECT_EQ(Joined(modem, "AT\r"), "AT\r\r\nRING\r\n\r\nOK\r\n");
  world->ClearFault("modem.unsolicited");
  world->SetFault("modem.flood", std::int64_t{6000});
  const std::string flooded = Joined(modem, "AT\r");
  // 3 bytes of echo ("AT\r"), 6000 of flood and 6 for "\r\nOK\r\n". The reply still comes last, so
  // a reader has to get through the flood to find it.
  EXPECT_EQ(flooded.size(), 3 + 6000 + 6u);
  EXPECT_TRUE(flooded.ends_with("\r\nOK\r\n"));
  world->ClearFault("modem.flood");
  world->SetFault("modem.delayMs", std::int64_t{70'000});
  std::uint32_t delay = 0;
  Joined(modem, "AT\r", &delay);
  EXPECT_EQ(delay, 70'000u);
  // Silence takes away the echo as well as the reply, and it holds with the delay fault still set.
  world->SetFault("modem.silent", true);
  EXPECT_EQ(Joined(modem, "AT\r"), "");
}

// One byte over the limit is enough to lose the line, with neither echo nor ERROR. The CR ends the
// dropped line, so the next command is answered normally.
TEST(ModemEngine, OverlongCommandLineIsDropped) {
  ModemEngine modem(Gsm());
  EXPECT_EQ(Joined(modem, std::string(sim::kMaxModemCommandBytes + 1, 'A') + "\r"), "");
  EXPECT_EQ(Joined(modem, "AT\r"), "AT\r\r\nOK\r\n");
}

// Covers the loader's side of the modem settings: one full section that must be accepted, with an
// empty operator allowed, and then sections with a single mistake each.
TEST(ScenarioModemSection, ReadsTheModemOfADeviceAndRefusesBadValues) {
  sim::Scenario scenario;
  const sim::LoadResult ok = sim::ParseScenario(R"({"devices": [{"address": "02:5a:11:c0:10:01",
      "modem": {"port": 7, "kind": "cdma", "model": "+GMM: Motorola CDMA Q2 Phone", "echo": false,
                "operator": "", "cad": "1", "delayMs": 250, "accounts": ["a"],
                "answers": {"at+gmm": "\r\nOK\r\n"}}}]})",
                                                &scenario);
  ASSERT_TRUE(ok.ok) << ok.error;
  ASSERT_TRUE(scenario.devices[0].modem.has_value());
  // Refers into scenario, which the loop below passes to ParseScenario again, so it should be read
  // only before that loop.
  const ModemDescription& m = *scenario.devices[0].modem;
  EXPECT_EQ(m.port, 7u);
  EXPECT_EQ(m.kind, ModemKind::Cdma);
  EXPECT_FALSE(m.echo);
  EXPECT_EQ(m.delayMs, 250u);
  // The loader keeps the key in the case it was written in.
  EXPECT_EQ(m.answers.at("at+gmm"), "\r\nOK\r\n");
  struct Case {
    const char* modem;
    const char* error;
  } cases[] = {
      {R"({})", "devices[0].modem.port: missing"},
      {R"({"port": 0})", "devices[0].modem.port: 0 is not a COM port"},
      {R"({"port": 127})", "devices[0].modem.port: out of range"},
      {R"({"port": 5, "kind": "lte"})", "devices[0].modem.kind: not \"gsm\" or \"cdma\""},
      {R"({"port": 5, "operator": "20a04"})", "devices[0].modem.operator: not a numeric MCC and MNC"},
      {R"({"port": 5, "colour": 1})", "devices[0].modem.colour: unknown field"},
  };
  for (const Case& c : cases) {
    // Wraps the case's modem object in a minimal device; the closing "}]}" ends the device, the
    // list and the scenario.
    const std::string text =
        std::string(R"({"devices": [{"address": "02:5a:11:c0:10:01", "modem": )") + c.modem + "}]}";
    const sim::LoadResult bad = sim::ParseScenario(text, &scenario);
    EXPECT_FALSE(bad.ok) << c.modem;
    // Compares only the start of the message, so the loader may add detail after it.
    EXPECT_TRUE(bad.error.starts_with(c.error)) << bad.error;
  }
}

}  // namespace
