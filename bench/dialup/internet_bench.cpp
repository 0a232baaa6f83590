// ConnectToInternet against the simulated phone with no modem delay, from the call to the
// connected state, beside the same AT exchange driven directly through the dialer (the query,
// then the dial): the difference is what the members and the RAS layer add. Waits run on the
// manual clock, so the dialer's settling pauses cost no time of their own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "dialup/dialer.h"
#include "dialup/provider_cipher.h"
#include "orvapiM/zel_config.h"
#include "package/resource_library/resource_library.h"
#include "package/sdk/orv_conversions.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/comm/serial_ports.h"
#include "platform/file/folder_layout.h"
#include "platform/file/path_map.h"
#include "platform/kernel/clock.h"
#include "platform/ras/ras_dial.h"
#include "platform/registry/reg_file.h"
#include "platform/registry/registry_setup.h"
#include "platform/setupapi/modem_keys.h"
#include "platform/text/code_page.h"
#include "sim/world.h"

namespace {

constexpr sim::Address kPhone = 0x025A11C01001;

// One machine for the whole run: registry, folders, the phone with its modem, the database.
class Machine {
 public:
  Machine() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zel-internet-bench-XXXXXX").string();
    m_root = mkdtemp(pattern.data());
    zel::file::UseSandbox(m_root);
    zel::registry::UseInMemoryRegistry();
    zel::registry::RegFileError error;
    zel::registry::ImportRegText("Windows Registry Editor Version 5.00\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\Veltrix\\Install]\n"
                                 "\"INSTALLDIR\"=\"C:\\\\Program Files\\\\Veltrix\\\\\"\n",
                                 &error);
    const std::string folder = Host("C:\\Program Files\\Veltrix\\");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/providers.xml")
        << "<Providers><provider ID=\"20416\" APN=\"internet.example\" Login=\"mira\" Password=\"s3cret\"/>"
           "</Providers>";
    EncryptFileW(u"C:\\Program Files\\Veltrix\\providers.xml", u"C:\\Program Files\\Veltrix\\providers.bin", nullptr);

    sim::LocalRadio radio;
    radio.address = 0x025A11C00001;
    sim::RemoteDevice phone;
    phone.address = kPhone;
    phone.name = "Mira's phone";
    phone.classOfDevice = 0x5A020C;
    phone.paired = phone.remembered = true;
    phone.services = {{0x1103, "Dial-up Networking", 4, 0, true, {}}};
    sim::ModemDescription modem;
    modem.port = 5;
    modem.operatorId = "20416";
    modem.cgdcontRange = "(1-2)";
    modem.accounts = {"internet.example"};
    phone.modem = modem;
    m_world->Load({radio, {phone}, {}, {}});
    zel::bluetooth::InstallBluetoothPlatform();
    zel::package::RegisterResourceLibrary();
    zel::comm::InstallSerialPorts();
    zel::setupapi::InstallModemKeys();
    BYTE bda[6];
    zel::package::sdk::FromSimAddress(kPhone, bda);
    CBTDevCfg record(zel::config::FormatDeviceAddress(bda).c_str());
    std::strcpy(record.m_szName, "Mira's phone");
    record.Save();
  }
  ~Machine() {
    zel::ras::ResetDialling();
    zel::comm::RemoveSerialPorts();
    zel::registry::UseDefaultRegistry();
    zel::file::UseDefaultLayout();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

 private:
  static std::string Host(const char* windowsPath) {
    std::string host;
    zel::file::ToHostPath(zel::text::AnsiToWide(windowsPath), &host);
    return host;
  }
  std::string m_root;
  sim::ScopedWorld m_world;
  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
};

void BM_ConnectToInternet(benchmark::State& state) {
  Machine machine;
  orvapiM::ZELConfig config(kPhone);
  config.Initialize();
  for (auto _ : state) {
    const auto result = config.ConnectToInternet([](const orvapiM::UserData&) { return false; }, {});
    state.PauseTiming();
    if (result != orvapiM::CONFIG_SUCCESS) state.SkipWithError("not connected");
    config.DisconnectFromInternet();
    state.ResumeTiming();
  }
  config.Uninitialize();
}

void BM_DialerExchange(benchmark::State& state) {
  Machine machine;
  for (auto _ : state) {
    CDialer dialer;
    DWORD cid = 0;
    sProvider provider;
    if (dialer.QueryModem("\\\\.\\COM5", &cid, &provider) != 0) state.SkipWithError("no operator");
    dialer.saveModemSetting(5, "AT+CGDCONT=2,\"IP\",\"internet.example\"");
    BOOL cdma = FALSE;
    benchmark::DoNotOptimize(dialer.DialModem("\\\\.\\COM5", "*99***2#", &cdma));
    dialer.restoreModemSetting();
  }
}

// The work runs on the dialer's, the port's and the dial-up thread too: CPU time is the
// process's. Wall time is mostly the manual clock's quiet periods before each jump.
BENCHMARK(BM_ConnectToInternet)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DialerExchange)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
