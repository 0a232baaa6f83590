// ZELConfig's printer members: the device's USB printer port and the printers' properties.
#include <cstring>
#include <vector>

#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/printer_nodes.h"
#include "platform/spooler/spooler.h"
#include "platform/text/case_fold.h"
#include "platform/text/format.h"
#include "platform/window/window.h"

namespace orvapiM {
namespace {
constexpr size_t kPortChars = 128;
constexpr size_t kBaseNameChars = 127;

bool InterfacePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data, std::u16string* path) {
  DWORD needed = 0;
  SetupDiGetDeviceInterfaceDetailW(set, data, nullptr, 0, &needed, nullptr);
  if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return false;
  std::vector<BYTE> buffer(needed);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
  if (!SetupDiGetDeviceInterfaceDetailW(set, data, detail, needed, nullptr, nullptr)) return false;
  *path = detail->DevicePath;
  return true;
}

// "Base Name" and "Port Number" of the interface key; false without a port number.
bool PortOf(HKEY key, std::u16string* port) {
  WCHAR base[kBaseNameChars + 1] = {};
  DWORD type = REG_NONE;
  DWORD cb = sizeof base - sizeof(WCHAR);
  if (RegQueryValueExW(key, u"Base Name", nullptr, &type, reinterpret_cast<BYTE*>(base), &cb) != ERROR_SUCCESS ||
      type != REG_SZ)
    base[0] = 0;
  DWORD number = 0;
  cb = sizeof number;
  if (RegQueryValueExW(key, u"Port Number", nullptr, &type, reinterpret_cast<BYTE*>(&number), &cb) != ERROR_SUCCESS ||
      type != REG_DWORD || cb != sizeof number)
    return false;
  // Spooler ports are decimal ("USB010"), and the text is cut to the caller's buffer.
  *port = zel::text::FormatW(u"%s%03d", base, static_cast<int>(number)).substr(0, kPortChars - 1);
  return true;
}
}  // namespace

void ZELConfig::getPrinterPort(char16_t* lpszPrinterPort) {
  if (lpszPrinterPort == nullptr) return;
  BYTE bda[6];
  m_state->AddressBytes(bda);
  // Two digits a byte: a shorter text would match other devices' paths.
  const std::u16string address =
      zel::text::FormatW(u"%02X%02X%02X%02X%02X%02X", bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]);
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) {
    ZelTraceErr("ZELConfig::getPrinterPort. SetupDiGetClassDevs failed.  Error = 0x%x", GetLastError());
    return;
  }
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, i, &data); ++i) {
    std::u16string path;
    if (!InterfacePath(set, &data, &path)) {
      ZelTraceErr("ZELConfig::getPrinterPort. SetupDiGetDeviceInterfaceDetail failed.  Error = 0x%x", GetLastError());
      break;
    }
    if (zel::text::Upcase(path).find(address) == std::u16string::npos) continue;
    HKEY key = SetupDiOpenDeviceInterfaceRegKey(set, &data, 0, KEY_READ);
    if (key == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) continue;
    std::u16string port;
    if (PortOf(key, &port)) std::memcpy(lpszPrinterPort, port.c_str(), (port.size() + 1) * sizeof(char16_t));
    RegCloseKey(key);
  }
  SetupDiDestroyDeviceInfoList(set);
}

void ZELConfig::ShowPrinterProperties() {
  char16_t port[kPortChars] = {};
  getPrinterPort(port);
  DWORD needed = 0, count = 0;
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    m_dwExtendedError = GetLastError();
    ZelTraceErr("ZELConfig::ShowPrinterProperties.  EnumPrinters failed.  Error = 0x%x", m_dwExtendedError);
    return;
  }
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) {
    m_dwExtendedError = GetLastError();
    ZelTraceErr("ZELConfig::ShowPrinterProperties.  EnumPrinters failed.  Error = 0x%x", m_dwExtendedError);
    return;
  }
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (!printers[i].pPortName || !zel::text::EqualsNoCase(printers[i].pPortName, port)) continue;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printers[i].pPrinterName, &printer, nullptr)) {
      ZelTraceErr("ZELConfig::ShowPrinterProperties.  OpenPrinter failed.  Error = 0x%x", GetLastError());
      continue;
    }
    PrinterPropertiesW(GetFocus(), printer);
    ClosePrinter(printer);
  }
}

}  // namespace orvapiM
