// The printer support against a simulated machine: port classes, the printer devices behind
// USB and parallel ports, the default printer's update with its 1284 cache (Bluetooth and
// local printers, a spooler holding the port, retries on the clock), and the status byte.
#include "desktop/default_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/printer_drivers.h"
#include "platform/spooler/spooler.h"
#include "platform/kernel/clock.h"
#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"
#include "platform/service/service.h"
#include "platform/setupapi/interface_opening.h"
#include "platform/setupapi/printer_nodes.h"
#include "platform/text/utf.h"
#include "sim/world.h"

namespace {

std::vector<std::string> g_trace;
void Trace(LPCWSTR line) { g_trace.push_back(zel::text::Utf16ToUtf8(line)); }
bool Traced(const std::string& text) {
  for (const auto& l : g_trace)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

sim::SimPrinterDevice UsbDevice(const char* id, std::uint32_t port, const char* deviceId) {
  sim::SimPrinterDevice d;
  d.instanceId = id;
  d.portNumber = port;
  d.deviceId = deviceId;
  return d;
}

class DefaultPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace.clear();
    zel::setupapi::InstallInterfaceOpening();
    m_printers.defaultPrinter = "Office";
    m_printers.printers = {{"Office", "Laser 9", "USB001", 0, 0, {}, true}, {"Serial", "Old", "COM1:", 0, 0, {}, true}};
    m_printers.devices = {UsbDevice("USB\\VID_04F9&PID_0042\\A1", 1, "MFG:Acme;MDL:Laser 9;")};
    m_printers.drivers = {{"Laser 9", {"USBPRINT\\AcmeLaser_9A1B"}}};
    m_printers.spooler.transitionMs = 1000;
  }
  void Apply() {
    sim::Scenario s = m_world->Snapshot();
    s.printers = m_printers;
    ASSERT_TRUE(m_world->Load(s));
    zel::service::ResetServices();
  }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
  sim::PrinterWorld m_printers;
};

TEST(PrinterPortClassTest, ByContainedNameInOrder) {
  const std::pair<const char16_t*, int> cases[] = {{u"COM1:", 2}, {u"LPT1:", 0}, {u"USB001", 1}, {u"DOT4_001", 1},
                                                    {u"FILE:", 5}, {u"LPTCOM", 2}, {u"", 5}};
  for (const auto& [port, expected] : cases) EXPECT_EQ(PrinterPortClass(port), expected) << zel::text::Utf16ToUtf8(port);
  EXPECT_EQ(PrinterPortClass(nullptr), 5);
}

struct Seen {
  std::vector<std::u16string> ports, ids;
  int stopAfter = 100;
};
int Collect(void* context, LPCWSTR id, LPCWSTR port, LPCWSTR) {
  auto* s = static_cast<Seen*>(context);
  s->ports.push_back(port);
  s->ids.push_back(id);
  return static_cast<int>(s->ports.size()) < s->stopAfter ? 1 : 0;
}

TEST_F(DefaultPrinterTest, DevicesBehindUsbAndParallelPortsWithTheirPortNames) {
  sim::SimPrinterDevice parallel;
  parallel.parallel = true;
  parallel.instanceId = "LPTENUM\\ACMEDOT\\1&7A";
  parallel.baseName.reset();
  parallel.parallelNumber = 0;
  m_printers.devices.push_back(parallel);
  m_printers.devices.push_back(UsbDevice("USB\\VID_04F9&PID_0043\\B2", 10, "MFG:Acme;"));
  Apply();
  Seen seen;
  // The USB walk ends normally, so the parallel ports are searched too.
  EXPECT_EQ(EnumPrinterDevices(&Collect, &seen, &Trace), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(seen.ports, (std::vector<std::u16string>{u"USB001", u"USB010", u"LPT1:"}));
  EXPECT_EQ(seen.ids[0], u"USB#VID_04F9&PID_0042#A1");
  EXPECT_TRUE(Traced("EnumPresentPrinters: No Port Number for"));
  Seen stopped;
  stopped.stopAfter = 1;
  EXPECT_EQ(EnumPrinterDevices(&Collect, &stopped, &Trace), static_cast<DWORD>(ERROR_CANCELLED));
  EXPECT_EQ(stopped.ports.size(), 1u);
}

TEST_F(DefaultPrinterTest, NewLocalPrinterGetsItsIdReadAndCached) {
  Apply();
  CDefaultPrinter printer(&Trace);
  bool noManager = false;
  EXPECT_TRUE(printer.Update(&noManager));
  EXPECT_EQ(printer.Name(), u"Office");
  EXPECT_EQ(printer.Port(), u"USB001");
  EXPECT_EQ(printer.Driver(), u"Laser 9");
  const std::string id = "MFG:Acme;MDL:Laser 9;";
  ASSERT_EQ(printer.Blob().size(), id.size() + 2);
  EXPECT_EQ(printer.Blob()[0], 0);
  EXPECT_EQ(printer.Blob()[1], id.size() + 2);  // big-endian length
  EXPECT_EQ(std::string(printer.Blob().begin() + 2, printer.Blob().end()), id);
  EXPECT_TRUE(Traced("CDefaultPrinter::Update: new non-BT printer=Office"));
  EXPECT_TRUE(Traced("new 1284 is written into registry cache"));
  EXPECT_FALSE(printer.Update(&noManager));  // nothing changed
  EXPECT_TRUE(Traced("IsBtDrvInstalled: BT Driver is not found: Laser 9"));
}

TEST_F(DefaultPrinterTest, BluetoothPrinterIsMarkedAndNeverUsed) {
  m_printers.drivers.push_back({"BT Laser", {"BTHPRINT\\AcmeLaser_77"}});
  Apply();
  CDefaultPrinter printer(&Trace);
  EXPECT_FALSE(printer.Update(nullptr));
  EXPECT_TRUE(Traced("can not use new BT printer=Office"));
  EXPECT_EQ(printer.Get1284(u"USB#VID_04F9&PID_0042#A1"), std::optional<Blob1284>(Blob1284{0, 0}));
  EXPECT_TRUE(printer.Name().empty());
  // Known now: not used again, even with another driver.
  m_printers.drivers = {{"Laser 9", {"USBPRINT\\Other_1"}}};
  Apply();
  EXPECT_FALSE(printer.Update(nullptr));
  EXPECT_TRUE(Traced("can not use known BT printer=Office"));
}

TEST_F(DefaultPrinterTest, ComPortPrinterIsNeverUsed) {
  m_printers.defaultPrinter = "Serial";
  Apply();
  CDefaultPrinter printer(&Trace);
  EXPECT_FALSE(printer.Update(nullptr));
  EXPECT_TRUE(Traced("failed on line"));
  EXPECT_TRUE(Traced("with error 3012"));
}

TEST_F(DefaultPrinterTest, SpoolerHoldingThePortIsStoppedForTheReadAndStartedAgain) {
  m_printers.spooler.holdsPorts = true;
  Apply();
  CDefaultPrinter printer(&Trace);
  EXPECT_TRUE(printer.Update(nullptr));
  EXPECT_TRUE(Traced("CDefaultPrinter::Update: spooler is stopped"));
  EXPECT_EQ(zel::service::SpoolerState(), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_FALSE(printer.Blob().empty());
}

TEST_F(DefaultPrinterTest, AllRetriesFailingStillStartTheSpoolerAgain) {
  m_printers.devices[0].deviceId.clear();
  Apply();
  CDefaultPrinter printer(&Trace);
  const ULONGLONG before = GetTickCount64();
  EXPECT_FALSE(printer.Update(nullptr));
  int retries = 0;
  for (const auto& l : g_trace) retries += l.find("Update1284 failed. Repeat after delay") != std::string::npos;
  EXPECT_EQ(retries, PRT_UPDATE_RETRIES);
  EXPECT_GE(GetTickCount64() - before, PRT_UPDATE_RETRIES * PRT_UPDATE_RETRY_MS);
  EXPECT_EQ(zel::service::SpoolerState(), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(DefaultPrinterTest, SpoolerThatNeverStartsGivesUpAfterNineteenPolls) {
  m_printers.spooler.running = false;
  m_printers.spooler.transitionMs = 60000;
  Apply();
  CDefaultPrinter printer(&Trace);
  const ULONGLONG before = GetTickCount64();
  EXPECT_FALSE(printer.StartStopSpooler(true, nullptr));
  EXPECT_EQ(GetTickCount64() - before, PRT_SPOOLER_POLLS * PRT_SPOOLER_POLL_MS);
  EXPECT_TRUE(Traced("CDefaultPrinter::StartStopSpooler(1): failed on line"));
}

TEST_F(DefaultPrinterTest, StoredBlobsThatLieAboutTheirLengthAreNotUsed) {
  Apply();
  const Blob1284 cases[] = {{0x00}, {0x00, 0x09, 'A'}, {0x00, 0x03, 'A', 'B'}};
  for (const Blob1284& bad : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, PRT_CACHE_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"USB#VID_04F9&PID_0042#A1", 0, REG_BINARY, bad.data(), static_cast<DWORD>(bad.size()));
    RegCloseKey(key);
    CDefaultPrinter printer(&Trace);
    EXPECT_EQ(printer.Get1284(u"USB\\VID_04F9&PID_0042\\A1"), std::nullopt);
    EXPECT_TRUE(printer.Update(nullptr));  // read again from the device
    EXPECT_EQ(printer.Blob().size(), 23u);
  }
  EXPECT_TRUE(IsValidBlob1284({0x00, 0x03, 'A'}));
  EXPECT_TRUE(IsValidBlob1284({0x00, 0x00}));
}

struct StatusCase {
  std::uint32_t status, attributes;
  std::vector<std::uint32_t> jobs;
  std::uint8_t lpt;
  BYTE expected;
};

TEST_F(DefaultPrinterTest, StatusByteFromTheUsbPortThePrinterAndItsJobs) {
  const StatusCase cases[] = {
      {0, 0, {}, 0x18, 0x18},
      {0, 0, {}, 0x00, 0x18},                                   // 0 from the port counts as ready
      {0, 0, {}, 0x38, 0x38},                                   // the port's own answer wins
      {0, 0, {}, 0xFF, 0x38},                                   // masked
      {PRINTER_STATUS_OFFLINE, 0, {}, 0x18, 0x10},
      {PRINTER_STATUS_PAPER_OUT, 0, {}, 0x18, 0x30},
      {0, PRINTER_ATTRIBUTE_WORK_OFFLINE, {}, 0x18, 0x10},
      {0, 0, {JOB_STATUS_PRINTING | JOB_STATUS_ERROR}, 0x18, 0x10},
      {0, 0, {JOB_STATUS_PRINTING | JOB_STATUS_PAPEROUT}, 0x18, 0x30},
      {0, 0, {JOB_STATUS_ERROR}, 0x18, 0x18},                   // not printing: no matter
  };
  for (const StatusCase& c : cases) {
    m_printers.printers[0].status = c.status;
    m_printers.printers[0].attributes = c.attributes;
    m_printers.printers[0].jobs = c.jobs;
    m_printers.devices[0].lptStatus = c.lpt;
    Apply();
    EXPECT_EQ(GetPrinterStatusByte(u"Office", 1, u"\\\\?\\USB#VID_04F9&PID_0042#A1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}"),
              c.expected)
        << c.status << " " << c.attributes << " " << int(c.lpt);
  }
  m_printers.printers[0].openable = false;
  Apply();
  EXPECT_EQ(GetPrinterStatusByte(u"Office", 0, nullptr), 0);
}

}  // namespace
