// The simulated phone's authentication of a data call: the credentials an access point asks
// for, what any other takes, and the scenario's "logins".
#include <gtest/gtest.h>

#include <string>

#include "sim/modem_engine.h"
#include "sim/scenario_loader.h"

namespace {

std::string Joined(sim::ModemEngine& modem, const std::string& bytes) {
  std::string all;
  for (const sim::ModemOutput& o : modem.Receive(bytes)) all += o.bytes;
  return all;
}

sim::ModemDescription Phone() {
  sim::ModemDescription m;
  m.port = 5;
  m.echo = false;
  m.operatorId = "20404";
  m.logins = {{"secure.example", "mira", "s3cret"}};
  return m;
}

TEST(ModemLogin, AnAccessPointWithALoginTakesOnlyItsCredentials) {
  struct Case {
    const char* name;
    const char* apn;
    const char* pap;
    const char* answer;
  } cases[] = {
      {"right", "secure.example", "PAP 6d697261 733363726574", "\r\nAUTH OK\r\n"},
      {"wrong password", "secure.example", "PAP 6d697261 6775657373", "\r\nAUTH FAILED\r\n"},
      {"no credentials", "secure.example", "PAP - -", "\r\nAUTH FAILED\r\n"},
      {"not hex", "secure.example", "PAP mira s3cret", "\r\nAUTH FAILED\r\n"},
      {"one word", "secure.example", "PAP 6d697261", "\r\nAUTH FAILED\r\n"},
      {"another access point takes any", "open.example", "PAP - -", "\r\nAUTH OK\r\n"},
  };
  for (const Case& c : cases) {
    sim::ModemEngine modem(Phone());
    Joined(modem, std::string("AT+CGDCONT=1,\"IP\",\"") + c.apn + "\"\r");
    ASSERT_EQ(Joined(modem, "ATD*99#\r"), "\r\nCONNECT\r\n") << c.name;
    EXPECT_EQ(Joined(modem, std::string(c.pap) + "\r"), c.answer) << c.name;
  }
}

TEST(ModemLogin, AuthenticationIsOnlyAnsweredOnAConnectedLine) {
  sim::ModemEngine modem(Phone());
  EXPECT_EQ(Joined(modem, "PAP - -\r"), "\r\nERROR\r\n");
}

TEST(ModemLogin, TheScenarioReadsLoginsAndRefusesBadOnes) {
  sim::Scenario scenario;
  const sim::LoadResult ok = sim::ParseScenario(R"json({"devices": [{"address": "02:5a:11:c0:10:01",
      "modem": {"port": 5, "logins": [{"apn": "a.example", "login": "mira", "password": "x"}, {"apn": "b"}]}}]})json",
                                                &scenario);
  ASSERT_TRUE(ok.ok) << ok.error;
  const sim::ModemDescription& m = *scenario.devices[0].modem;
  ASSERT_EQ(m.logins.size(), 2u);
  EXPECT_EQ(m.logins[0], (sim::ModemLogin{"a.example", "mira", "x"}));
  EXPECT_EQ(m.logins[1], (sim::ModemLogin{"b", "", ""}));
  for (const auto& [logins, error] : std::initializer_list<std::pair<const char*, const char*>>{
           {R"([{"login": "x"}])", "devices[0].modem.logins[0].apn: missing"},
           {R"([{"apn": "a", "pin": 1}])", "devices[0].modem.logins[0].pin: unknown field"},
           {R"("a")", "devices[0].modem.logins: not an array"}}) {
    const std::string text =
        std::string(R"({"devices": [{"address": "02:5a:11:c0:10:01", "modem": {"port": 5, "logins": )") + logins +
        "}}]}";
    const sim::LoadResult bad = sim::ParseScenario(text, &scenario);
    EXPECT_FALSE(bad.ok) << logins;
    EXPECT_TRUE(bad.error.starts_with(error)) << bad.error;
  }
}

}  // namespace
