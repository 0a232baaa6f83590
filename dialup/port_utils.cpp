// Filling the port and modem lists from the device library and the COM port database.
#include "dialup/port_utils.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "core/dll_utils.h"
#include "platform/registry/registry.h"

namespace {

constexpr DWORD kSuccess = 0;
constexpr DWORD kFailed = 1;
constexpr WCHAR kComNameArbiter[] = u"System\\CurrentControlSet\\Control\\COM Name Arbiter";
constexpr DWORD kComDbReadBytes = 32;

// Whether the library ended the text field with a NUL inside it.
bool Terminated(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

bool IsBluetoothHardware(const char* id, bool busPorts) {
  const std::string_view text(id);
  return text.find("{95C7A0A0-3094-11D7-A202-00508B9D7D5A}\\BLUETOOTHPORT") != std::string_view::npos ||
         text.find("Root\\Bluecomm") != std::string_view::npos ||
         (busPorts && text.find("BLUETOOTH_BUS\\BLUETOOTHPORT") != std::string_view::npos);
}

}  // namespace

void CBtPortUtils::ClearAll() {
  m_dwCount = 0;
  std::memset(m_records, 0, sizeof m_records);
}

DWORD CBtPortUtils::Refresh() {
  ClearAll();
  CDllUtils library(ZELDEVICE_LIBRARY_NAME, FALSE, TRUE);
  auto getPorts = reinterpret_cast<PFN_ZELDEVICE_GetPorts>(library.GetPtr(ZELDEVICE_GET_PORTS));
  if (getPorts == nullptr) return kFailed;
  auto found = std::make_unique<ZELDEVICE_PORT[]>(kPorts);
  DWORD count = kPorts;
  if (getPorts(found.get(), &count) != 0) return kFailed;
  // The library is outside input: records past the room, with unterminated texts or with a
  // port number outside 1-126 are ignored.
  for (DWORD i = 0; i < std::min<DWORD>(count, kPorts); ++i) {
    const ZELDEVICE_PORT& p = found[i];
    if (p.dwPortNumber < 1 || p.dwPortNumber >= static_cast<DWORD>(kPorts) ||
        !Terminated(p.szName, sizeof p.szName) || !Terminated(p.szHardwareId, sizeof p.szHardwareId))
      continue;
    Record& r = m_records[p.dwPortNumber];
    r.port = p;
    r.fBluetooth = IsBluetoothHardware(p.szHardwareId, m_fBusPorts) ? 1 : 0;
  }
  HKEY arbiter = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kComNameArbiter, 0, KEY_READ, &arbiter) == ERROR_SUCCESS) {
    BYTE bits[kComDbReadBytes] = {};
    DWORD size = sizeof bits;
    if (RegQueryValueExW(arbiter, u"ComDB", nullptr, nullptr, bits, &size) == ERROR_SUCCESS) {
      for (DWORD b = 0; b < std::min(size, kComDbBitsBytes); ++b) {
        for (DWORD k = 0; k < 8; ++k) {
          const DWORD port = 8 * b + k + 1;
          if ((bits[b] & (1u << k)) == 0 || port >= static_cast<DWORD>(kPorts)) continue;
          Record& r = m_records[port];
          if (r.port.dwPortNumber != 0) continue;
          r.port.dwPortNumber = port;  // in use, though the library did not report it
          r.fBluetooth = 0;
        }
      }
    }
    RegCloseKey(arbiter);
  }
  for (Record& r : m_records) {
    if (r.port.dwPortNumber == 0) continue;
    r.fInUse = 1;
    ++m_dwCount;
  }
  return kSuccess;
}

bool CBtPortUtils::IsFree(int index) const { return Valid(index) && m_records[index].port.dwPortNumber == 0; }

bool CBtPortUtils::IsBluetooth(int index) const { return Valid(index) && m_records[index].fBluetooth == 1; }

bool CBtPortUtils::IsInUse(int index) const { return Valid(index) && m_records[index].fInUse != 0; }

int CBtPortUtils::FirstFreeIndex(int start) const {
  for (int i = std::max(start, 0); i < kPorts; ++i)
    if (IsFree(i)) return i;
  return 0;
}

DWORD CBtPortUtils::FindPort(int start, DWORD fBluetooth) const {
  for (int i = std::max(start, 0); i < kPorts; ++i) {
    const Record& r = m_records[i];
    if (r.fInUse != 0 && r.fBluetooth == fBluetooth) return r.port.dwPortNumber;
  }
  return 0;
}

void CBtPortUtils::Clear(int index) {
  if (!Valid(index)) return;
  m_records[index].port.dwPortNumber = 0;
  m_records[index].fBluetooth = 0;
}

DWORD CBtModemUtils::Refresh() {
  m_dwCount = 0;
  std::memset(m_records, 0, sizeof m_records);
  CDllUtils library(ZELDEVICE_LIBRARY_NAME, FALSE, TRUE);
  auto getModems = reinterpret_cast<PFN_ZELDEVICE_GetModems>(library.GetPtr(ZELDEVICE_GET_MODEMS));
  if (getModems == nullptr) return kFailed;
  ZELDEVICE_MODEM found[kModems] = {};
  DWORD count = kModems;
  if (getModems(found, &count) != 0) return kFailed;
  for (DWORD i = 0; i < std::min<DWORD>(count, kModems); ++i) {
    if (!Terminated(found[i].szName, sizeof found[i].szName)) continue;
    Record& r = m_records[m_dwCount++];
    r.modem = found[i];
    r.fBluetooth = std::strstr(found[i].szName, "Bluetooth") != nullptr ? 1 : 0;
  }
  return kSuccess;
}

int CBtModemUtils::Find(DWORD fBluetooth, int start) const {
  for (int i = std::max(start, 0); i < kModems; ++i)
    if (m_records[i].fBluetooth == fBluetooth) return i;
  return kModems;
}

bool CBtModemUtils::IsBluetooth(int index) const {
  return index >= 0 && static_cast<DWORD>(index) < m_dwCount && m_records[index].fBluetooth == 1;
}
