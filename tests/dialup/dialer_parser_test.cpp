// The dialer's reply parser fed byte by byte as the reader thread feeds it: the reply shapes
// phones send, each with its answer, information line and stored lines, and the limits.
#include <gtest/gtest.h>

#include <string>

#include "dialup/dialer.h"
#include "dialup/modem_io.h"
#include "dialup/synch_buffer.h"
#include "platform/kernel/clock.h"

namespace {

struct Shape {
  const char* name;
  std::string bytes;
  int answer;  // WaitAnswer: 0 OK, 1 ERROR, -1 none
  const char* infoLine;
  const char* allLines;
};

std::string Flood(size_t bytes) {
  std::string flood;
  while (flood.size() < bytes) flood += "+FLOOD 0123456789012345678901234567890\r\n";  // 40 bytes a line
  return flood.substr(0, bytes);
}

TEST(DialerParser, ReplyShapesGiveTheirAnswerAndLines) {
  zel::clock::ScopedManualClock clock;
  const Shape shapes[] = {
      {"echo with CR LF", "AT+GMM\r\r\n+GMM: Nokia 6310i\r\n\r\nOK\r\n", 0, "+GMM: Nokia 6310i\r",
       "AT+GMM\r\r+GMM: Nokia 6310i\r"},  // the echo's CR and the framing's CR LF
      {"verbose framing without echo", "\r\n+GMM: Nokia 6310i\r\n\r\nOK\r\n", 0, "+GMM: Nokia 6310i\r",
       "+GMM: Nokia 6310i\r"},
      {"two information lines", "AT+CGDCONT=?\r\r\n+CGDCONT: (1-3)\r\n+CGDCONT: (1-2)\r\n\r\nOK\r\n", 0,
       "+CGDCONT: (1-2)\r", "AT+CGDCONT=?\r\r+CGDCONT: (1-3)\r+CGDCONT: (1-2)\r"},
      {"lower case ok", "at\r\r\nok\r\n", 0, "", "at\r\r"},
      {"OKAY is no final result", "AT\r\r\nOKAY\r\n", -1, "", ""},
      {"ERROR", "AT+COPS?\r\r\nERROR\r\n", 1, "", ""},
      {"NO CARRIER is no final result here", "ATD123;\r\r\nNO CARRIER\r\n", -1, "", ""},
      {"RING in the middle", "AT+GMM\r\r\nRING\r\n\r\n+GMM: X\r\n\r\nOK\r\n", 0, "+GMM: X\r",
       "AT+GMM\r\rRING\r+GMM: X\r"},
      {"a line without LF does not end", "AT\r\r\nOK\r", -1, "", ""},
      {"an LF alone is text", "\nOK\r\n", -1, "", ""},
      {"6,000 bytes of garbage, then OK", "AT\r\r\n" + Flood(6000) + "\r\nOK\r\n", 0, nullptr, nullptr},
      {"150 lines, then ERROR", "AT\r\r\n" + Flood(150 * 40) + "ERROR\r\n", 1, nullptr, nullptr},
  };
  for (const Shape& s : shapes) {
    CDialer dialer;
    dialer.ResetParser();
    for (char c : s.bytes) dialer.FireChar(c);
    EXPECT_EQ(dialer.WaitAnswer(0), s.answer) << s.name;
    if (s.infoLine) {
      EXPECT_EQ(dialer.InfoLine(), s.infoLine) << s.name;
    }
    if (s.allLines) {
      EXPECT_EQ(dialer.AllLines(), s.allLines) << s.name;
    }
    EXPECT_LT(dialer.ReceivedText().size(), CDialer::kTextBytes) << s.name;
    EXPECT_LT(dialer.InfoLine().size(), CDialer::kLineBytes) << s.name;
    EXPECT_LT(dialer.AllLines().size(), CDialer::kLineBytes) << s.name;
  }
}

TEST(DialerParser, StorageStopsAtTheLimitsAndResetStartsAgain) {
  zel::clock::ScopedManualClock clock;
  CDialer dialer;
  dialer.ResetParser();
  const std::string flood = "AT\r\r\n" + Flood(150 * 40) + "\r\nOK\r\n";
  for (char c : flood) dialer.FireChar(c);
  EXPECT_EQ(dialer.WaitAnswer(0), 0);
  EXPECT_EQ(dialer.LineCount(), 153u);  // every line is seen, only the first ones are kept
  const std::string kept = dialer.ReceivedText();
  EXPECT_TRUE(kept.starts_with("AT\r\r+FLOOD 0123456789012345678901234567890\r")) << kept.substr(0, 50);
  EXPECT_LE(kept.size(), CDialer::kTextBytes);
  EXPECT_EQ(dialer.AllLines().size(), CDialer::kLineBytes - 1);  // cut to its buffer
  EXPECT_EQ(dialer.InfoLine(), "+FLOOD 0123456789012345678901234567890\r");

  dialer.ResetParser();
  EXPECT_EQ(dialer.WaitAnswer(0), -1);
  for (char c : std::string("\r\n+GMM: X\r\n\r\nOK\r\n")) dialer.FireChar(c);
  EXPECT_EQ(dialer.WaitAnswer(0), 0);
  EXPECT_EQ(dialer.InfoLine(), "+GMM: X\r");
  EXPECT_EQ(dialer.ReceivedText(), "\r+GMM: X\r\rOK\r");
}

}  // namespace

namespace {

TEST(ModemIo, LongComPortNamesFromComTen) {
  struct Case {
    const char* name;
    const char* opened;
  } cases[] = {{"COM5", "COM5"}, {"COM10", "\\\\.\\COM10"}, {"COM126", "\\\\.\\COM126"}, {"COM", "COM"},
               {"LPT12", "LPT12"}, {"", ""}};
  for (const Case& c : cases) {
    char buf[16];
    EXPECT_STREQ(GetLongComPortName(c.name, buf, sizeof buf), c.opened) << c.name;
  }
  char small[6];
  EXPECT_STREQ(GetLongComPortName("COM100", small, sizeof small), "\\\\.\\C");  // cut to fit
}

TEST(SynchBuffer, RefusesWhatDoesNotFitAndAbortEndsGet) {
  cSynchBuffer queue;
  const std::string most(cSynchBuffer::kBytes - 2, 'a');
  EXPECT_TRUE(queue.put(most.data(), static_cast<DWORD>(most.size())));
  EXPECT_FALSE(queue.put("xyz", 3));  // would pass 2,048 bytes: nothing of it is queued
  EXPECT_TRUE(queue.put("AT", 2));
  EXPECT_TRUE(queue.put(nullptr, 0));
  EXPECT_EQ(queue.get(), cSynchBuffer::kBytes);
  EXPECT_EQ(std::string(queue.Out() + cSynchBuffer::kBytes - 2, 2), "AT");
  queue.abort();
  EXPECT_EQ(queue.get(), 0u);  // returns at once
  queue.Resume();
  EXPECT_TRUE(queue.put("B", 1));
  EXPECT_EQ(queue.get(), 1u);
}

}  // namespace
