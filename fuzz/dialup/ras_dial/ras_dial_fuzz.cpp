// libFuzzer target for the RAS layer's reading of the modem during a dial: the input is what
// the phone answers to the dial command (the bytes after its echo). Whatever comes, the dial
// ends with success or a RAS error, never hangs (the waits run on the manual clock) and leaves
// no connection it does not report.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/comm/serial_ports.h"
#include "platform/kernel/clock.h"
#include "platform/ras/ras.h"
#include "platform/ras/ras_dial.h"
#include "platform/ras/ras_phonebook.h"
#include "platform/registry/registry_setup.h"
#include "platform/setupapi/modem_keys.h"
#include "platform/text/wide_string.h"
#include "sim/world.h"

namespace {

constexpr size_t kMaxAnswerBytes = 8192;
constexpr char16_t kEntry[] = u"Phone";
constexpr char kModemName[] = "Fuzzed modem";

sim::RemoteDevice Phone(std::string answer) {
  sim::RemoteDevice phone;
  phone.address = 0x025A11C01001;
  phone.paired = true;
  sim::ModemDescription modem;
  modem.port = 5;
  modem.friendlyName = kModemName;
  modem.answers = {{"ATD*99#", std::move(answer)}};
  phone.modem = modem;
  return phone;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zel::registry::UseInMemoryRegistry();
  zel::clock::UseManualClock(zel::clock::AutoAdvance::Yes);
  sim::TheWorld().Load({{}, {Phone("")}, {}, {}});
  zel::setupapi::InstallModemKeys();
  RASENTRYW entry{};
  entry.dwSize = kRasEntryShortSize;
  lstrcpynW(entry.szDeviceType, RASDT_Modem, RAS_MaxDeviceType + 1);
  lstrcpynW(entry.szDeviceName, u"Fuzzed modem", RAS_MaxDeviceName + 1);
  lstrcpynW(entry.szLocalPhoneNumber, u"*99#", RAS_MaxPhoneNumber + 1);
  if (RasSetEntryPropertiesW(nullptr, kEntry, &entry, kRasEntryShortSize, nullptr, 0) != ERROR_SUCCESS) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxAnswerBytes) return 0;
  sim::TheWorld().RemoveDevice(0x025A11C01001);
  sim::TheWorld().AddDevice(Phone(std::string(reinterpret_cast<const char*>(data), size)));
  zel::comm::InstallSerialPorts();
  RASDIALPARAMSW params{};
  params.dwSize = sizeof params;
  lstrcpynW(params.szEntryName, kEntry, RAS_MaxEntryName + 1);
  HRASCONN connection = nullptr;
  const DWORD rc = RasDialW(nullptr, nullptr, &params, 0, nullptr, &connection);
  if ((rc == ERROR_SUCCESS) != (connection != nullptr)) std::abort();
  if (rc != ERROR_SUCCESS && (rc < RASBASE || rc > RASBASEEND)) std::abort();
  if (connection != nullptr && RasHangUpW(connection) != ERROR_SUCCESS) std::abort();
  zel::comm::RemoveSerialPorts();
  return 0;
}
