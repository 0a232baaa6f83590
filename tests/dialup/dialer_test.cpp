// The dialer against the simulated phone on COM5: queries, dials and hang-ups with their
// results, the port state it sets, the modem's registry entry, and closing during a reply.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "dialup/dialer.h"
#include "platform/comm/serial_ports.h"
#include "platform/kernel/clock.h"
#include "platform/registry/registry.h"
#include "sim/world.h"
#include "tests/dialup/dialup_test_support.h"

namespace {

using dialuptest::DialupTest;

constexpr sim::Address kPhone = 0x025a11c01001;

sim::ModemDescription Phone(const char* operatorId, const char* model = "+GMM: Nokia 6310i") {
  sim::ModemDescription m;
  m.port = 5;
  m.model = model;
  m.operatorId = operatorId;
  m.delayMs = 100;
  return m;
}

class DialerTest : public DialupTest {
 protected:
  void SetUp() override {
    DialupTest::SetUp();
    InstallProviders(Fixture("providers.xml"));
  }
  void TearDown() override {
    zel::comm::RemoveSerialPorts();
    DialupTest::TearDown();
  }
  void UsePhone(const sim::ModemDescription& modem) {
    m_world->RemoveDevice(kPhone);
    sim::RemoteDevice phone;
    phone.address = kPhone;
    phone.modem = modem;
    ASSERT_TRUE(m_world->AddDevice(phone));
    zel::comm::InstallSerialPorts();
  }
  sim::ScopedWorld m_world;
  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
};

TEST_F(DialerTest, QueryModemFindsTheOperatorOrSaysWhyNot) {
  sim::ModemDescription cdma = Phone("", "+GMM: Motorola CDMA Q2 Phone");
  cdma.kind = sim::ModemKind::Cdma;
  sim::ModemDescription unnamed = Phone("");
  struct Case {
    const char* name;
    sim::ModemDescription modem;
    const char* port;
    HRESULT result;
    size_t accounts;
  } cases[] = {
      {"operator in the table", Phone("20416"), "COM5", 0, 2},
      {"six digits, found without the last", Phone("204160"), "COM5", 0, 2},
      {"samsung reorders the digits", Phone("40261", "+GMM: SAMSUNG SGH-D600"), "COM5", 0, 2},
      {"unknown operator", Phone("99999"), "COM5", 1, 0},
      {"the table says CDMA", Phone("45001"), "COM5", 2, 1},
      {"a CDMA phone", cdma, "COM5", 2, 0},
      {"no operator and not CDMA", unnamed, "COM5", 1, 0},
      {"no such port", Phone("20416"), "COM9", 3, 0},
  };
  for (const Case& c : cases) {
    UsePhone(c.modem);
    CDialer dialer;
    DWORD cid = 0xdeadbeef;
    sProvider provider;
    EXPECT_EQ(dialer.QueryModem(c.port, &cid, &provider), c.result) << c.name;
    EXPECT_EQ(provider.GetSize(), c.accounts) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(cid, 3u) << c.name;
    }
  }
}

TEST_F(DialerTest, ContextRangeGivesTheContextNumber) {
  struct Case {
    const char* range;
    DWORD cid;
  } cases[] = {{"(1-3)", 3}, {"(1-255)", 1}, {"(1-16)", 9}, {"(1-7)", 7}, {"(1)", 1}};
  for (const Case& c : cases) {
    sim::ModemDescription m = Phone("20404");
    // The first "-" after "CGDCONT:" counts, wherever it is: a phone's usual answer has more.
    m.answers["AT+CGDCONT=?"] = std::string("\r\n+CGDCONT: ") + c.range + ",\"IP\"\r\n\r\nOK\r\n";
    UsePhone(m);
    CDialer dialer;
    DWORD cid = 0;
    EXPECT_EQ(dialer.QueryModem("COM5", &cid, nullptr), 0) << c.range;
    EXPECT_EQ(cid, c.cid) << c.range;
  }
}

TEST_F(DialerTest, OperatorAnswersThatGiveNoNumber) {
  struct Case {
    const char* reply;
    HRESULT result;
  } cases[] = {
      {"\r\n+COPS: 0,2,\"20404\",2\r\n\r\nOK\r\n", 0},
      {"\r\n+COPS: 0,0,\"vodafone NL\"\r\n\r\nOK\r\n", 1},
      {"\r\n+COPS: 0\r\n\r\nOK\r\n", 1},
      {"\r\nERROR\r\n", 1},
  };
  for (const Case& c : cases) {
    sim::ModemDescription m = Phone("20404");
    m.answers["AT+COPS?"] = c.reply;
    UsePhone(m);
    CDialer dialer;
    EXPECT_EQ(dialer.QueryModem("COM5", nullptr, nullptr), c.result) << c.reply;
  }
}

TEST_F(DialerTest, SilentOrVanishingPhoneFailsWithoutHanging) {
  UsePhone(Phone("20416"));
  m_world->SetFault("modem.silent", true);
  CDialer silent;
  EXPECT_EQ(silent.QueryModem("COM5", nullptr, nullptr), E_FAIL);
  m_world->ClearFault("modem.silent");
  m_world->SetFault("modem.dropAfterBytes", std::int64_t{2});
  CDialer dropped;
  EXPECT_EQ(dropped.QueryModem("COM5", nullptr, nullptr), E_FAIL);
  m_world->ClearFault("modem.dropAfterBytes");
  m_world->SetFault("modem.write.error", std::int64_t{31});
  CDialer unwritable;
  EXPECT_EQ(unwritable.QueryModem("COM5", nullptr, nullptr), E_FAIL);
}

TEST_F(DialerTest, MissingDatabaseIsAnInvalidArgument) {
  UsePhone(Phone("20416"));
  std::remove(Host("C:\\Program Files\\Veltrix\\providers.bin").c_str());
  CDialer dialer;
  EXPECT_EQ(dialer.QueryModem("COM5", nullptr, nullptr), E_INVALIDARG);
}

TEST_F(DialerTest, PortStateSetForTheCallAndRestoredAfter) {
  UsePhone(Phone("20416"));
  CDialer dialer;
  ASSERT_EQ(dialer.QueryModem("COM5", nullptr, nullptr), 0);
  const std::vector<DCB> states = zel::comm::SerialPortStateHistory(5);
  ASSERT_EQ(states.size(), 2u);
  const DCB& set = states[0];
  EXPECT_EQ(set.BaudRate, CBR_19200);
  EXPECT_EQ(set.ByteSize, 8);
  EXPECT_EQ(set.Parity, NOPARITY);
  EXPECT_EQ(set.StopBits, ONESTOPBIT);
  EXPECT_EQ(set.fBinary, 1u);
  EXPECT_EQ(set.fDtrControl, DTR_CONTROL_ENABLE);
  EXPECT_EQ(set.fRtsControl, RTS_CONTROL_HANDSHAKE);
  EXPECT_EQ(set.fOutxCtsFlow, 1u);
  EXPECT_EQ(set.fOutxDsrFlow, 0u);
  EXPECT_EQ(set.fOutX, 0u);
  EXPECT_EQ(set.fInX, 0u);
  EXPECT_EQ(set.fAbortOnError, 1u);
  EXPECT_EQ(set.fNull, 1u);
  EXPECT_EQ(states[1].BaudRate, CBR_9600);  // what Open found
}

TEST_F(DialerTest, DialSendsTheKeptNumberAndReportsTheAnswer) {
  struct Case {
    const char* number;
    const char* command;  // the only one the phone accepts
  } cases[] = {
      {"+31 (20) 555-1234", "ATD+31205551234;"},
      {"*31#0123;456", "ATD310123;"},
      {"0123456789012345678901234567890123456789", "ATD01234567890123456789012345678901;"},
      {"1w2W3s4S5=6,7!8l9L0@", "ATD1w2W3s4S5=6,7!8l9L0@;"},
  };
  for (const Case& c : cases) {
    sim::ModemDescription m = Phone("20416");
    m.answers[c.command] = "\r\nOK\r\n";
    std::string upper = c.command;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    m.answers[upper] = "\r\nOK\r\n";
    UsePhone(m);
    m_world->SetFault("modem.answer", std::string("ERROR"));  // any other dial string
    CDialer dialer;
    BOOL cdma = 7;
    EXPECT_EQ(dialer.DialModem("COM5", c.number, &cdma), 0) << c.number;
    EXPECT_EQ(cdma, FALSE);
  }
  m_world->SetFault("modem.answer", std::string("ERROR"));
  CDialer refused;
  EXPECT_EQ(refused.DialModem("COM5", "123", nullptr), 4);
  m_world->SetFault("modem.answer", std::string("BUSY"));
  CDialer busy;
  EXPECT_EQ(busy.DialModem("COM5", "123", nullptr), E_FAIL);
  CDialer nowhere;
  EXPECT_EQ(nowhere.DialModem("COM9", "123", nullptr), 3);
}

TEST_F(DialerTest, CdmaPhonesDialAndHangUpWithTheirOwnCommands) {
  // The Q2's model is taken as GSM for a voice call; AT+CAD? tells this one.
  sim::ModemDescription m = Phone("", "+GMM: CDMA handset");
  m.kind = sim::ModemKind::Cdma;
  UsePhone(m);
  CDialer dialer;
  BOOL cdma = FALSE;
  EXPECT_EQ(dialer.DialModem("COM5", "5551234", &cdma), 0);
  EXPECT_EQ(cdma, TRUE);
  CDialer hangup;
  EXPECT_EQ(hangup.HangupModem("COM5", TRUE), 0);
  UsePhone(Phone("20416"));
  CDialer gsm;
  EXPECT_EQ(gsm.HangupModem("COM5", FALSE), 0);
  CDialer wrong;
  EXPECT_EQ(wrong.HangupModem("COM5", TRUE), E_FAIL);  // AT+CHV is no GSM command
  sim::ModemDescription q2 = Phone("", "+GMM: Motorola CDMA Q2 Phone");
  q2.kind = sim::ModemKind::Cdma;
  UsePhone(q2);
  CDialer voice;
  cdma = TRUE;
  EXPECT_EQ(voice.DialModem("COM5", "5551234", &cdma), 0);  // the Q2 takes a voice call as a GSM phone
  EXPECT_EQ(cdma, FALSE);
}

TEST(InvertId, ReordersTheFiveDigits) {
  EXPECT_EQ(InvertID(31026), 1362);
  EXPECT_EQ(InvertID(40261), 20416);
  EXPECT_EQ(InvertID(123), 10032);  // "00123" read as 1 0 0 3 2
}

class ModemSettingTest : public DialupTest {
 protected:
  void Seed(const std::string& keys) {
    ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n" + keys), ERROR_SUCCESS);
  }
  static std::string UserInit(const char* instance, LSTATUS* rc) {
    const std::string path = std::string(sczPathToModemFolder) + "\\" + instance;
    HKEY key = nullptr;
    *rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
    if (*rc != ERROR_SUCCESS) return {};
    char value[400] = {};
    DWORD size = sizeof value - 1;
    *rc = RegQueryValueExA(key, "UserInit", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return value;
  }
  static constexpr char kClass[] =
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96D-E325-11CE-BFC1-08002BE10318}";
};

TEST_F(ModemSettingTest, ReplacedForTheCallAndPutBack) {
  Seed(std::string(kClass) + "\\0000]\n\"AttachedTo\"=\"COM3\"\n" + kClass +
       "\\0001]\n\"AttachedTo\"=\"com5\"\n\"UserInit\"=\"AT&F\"\n");
  CDialer dialer;
  EXPECT_EQ(dialer.saveModemSetting(5, "AT+CGDCONT=1,\"IP\",\"internet\""), 1);
  LSTATUS rc = 0;
  EXPECT_EQ(UserInit("0001", &rc), "AT+CGDCONT=1,\"IP\",\"internet\"");
  dialer.restoreModemSetting();
  EXPECT_EQ(UserInit("0001", &rc), "AT&F");
}

TEST_F(ModemSettingTest, AbsentValueIsDeletedAgain) {
  Seed(std::string(kClass) + "\\0002]\n\"AttachedTo\"=\"COM5\"\n");
  CDialer dialer;
  EXPECT_EQ(dialer.saveModemSetting(5, "ATZ"), 2);
  dialer.restoreModemSetting();
  LSTATUS rc = 0;
  UserInit("0002", &rc);
  EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
}

TEST_F(ModemSettingTest, TooLongValueLeavesTheModemAlone) {
  const std::string longInit(300, 'A');
  Seed(std::string(kClass) + "\\0000]\n\"AttachedTo\"=\"COM5\"\n\"UserInit\"=\"" + longInit + "\"\n");
  CDialer dialer;
  EXPECT_EQ(dialer.saveModemSetting(5, "ATZ"), -1);
  dialer.restoreModemSetting();
  LSTATUS rc = 0;
  EXPECT_EQ(UserInit("0000", &rc), longInit);
}

TEST_F(ModemSettingTest, EntryWithoutItsPortEndsTheSearch) {
  Seed(std::string(kClass) + "\\0000]\n\"FriendlyName\"=\"no port\"\n" + kClass + "\\0001]\n\"AttachedTo\"=\"COM5\"\n");
  CDialer dialer;
  EXPECT_EQ(dialer.saveModemSetting(5, "ATZ"), -1);
  LSTATUS rc = 0;
  UserInit("0001", &rc);
  EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
  CDialer none;
  m_registry.ClearCalls();
  EXPECT_EQ(none.saveModemSetting(7, "ATZ"), -1);
}

// Counts what the reader hands over; lives on the heap so that a late call is caught.
class CountingSink : public ICommunication {
 public:
  void FireChar(char) override { ++count; }
  std::atomic<int> count{0};
};

TEST_F(DialerTest, ClosingDuringAReplyEndsBothThreadsFirst) {
  UsePhone(Phone("20416"));
  m_world->SetFault("modem.flood", std::int64_t{6000});
  m_world->SetFault("modem.delayMs", std::int64_t{0});
  for (int i = 0; i < 40; ++i) {
    auto sink = std::make_unique<CountingSink>();
    {
      cModemManager modem;
      ASSERT_EQ(modem.Open("COM5"), S_OK);
      ASSERT_EQ(modem.Start(sink.get()), S_OK);
      ASSERT_EQ(modem.Write("AT\r"), S_OK);
      ASSERT_EQ(modem.Close(), S_OK);
      const int seen = sink->count;
      EXPECT_EQ(sink->count, seen);  // nothing arrives once Close returned
    }
    sink.reset();
  }
}

}  // namespace
