// Walking the printer interfaces.
#include "desktop/printer_enum.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/printer_nodes.h"
#include "platform/text/format.h"

namespace {
constexpr DWORD kInstanceIdChars = 256;

WString PortName(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data, SP_DEVINFO_DATA* node, const WString& path,
                 PRT_TRACE_CB trace) {
  WString base = u"USB";
  DWORD number = 0;
  bool haveNumber = false;
  HKEY key = SetupDiOpenDeviceInterfaceRegKey(set, data, 0, KEY_READ);
  if (key != reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) {
    WCHAR text[128] = {};
    DWORD type = REG_NONE, cb = sizeof text - sizeof(WCHAR);
    if (RegQueryValueExW(key, u"Base Name", nullptr, &type, reinterpret_cast<BYTE*>(text), &cb) == ERROR_SUCCESS &&
        type == REG_SZ)
      base = text;
    cb = sizeof number;
    haveNumber = RegQueryValueExW(key, u"Port Number", nullptr, &type, reinterpret_cast<BYTE*>(&number), &cb) ==
                     ERROR_SUCCESS &&
                 type == REG_DWORD && cb == sizeof number;
    RegCloseKey(key);
  }
  if (haveNumber) return zel::text::FormatW(u"%s%03d", base.c_str(), static_cast<int>(number));
  PrtTrace(trace, u"EnumPresentPrinters: No Port Number for %s", path.c_str());
  WCHAR object[128] = {};
  DWORD type = REG_NONE;
  if (SetupDiGetDeviceRegistryPropertyW(set, node, SPDRP_PHYSICAL_DEVICE_OBJECT_NAME, &type,
                                        reinterpret_cast<BYTE*>(object), sizeof object - sizeof(WCHAR), nullptr)) {
    unsigned parallel = 0;
    const WString prefix = u"\\Device\\Parallel";
    const WString name(object);
    if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() && name.size() <= prefix.size() + 3) {
      for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < u'0' || name[i] > u'9') return {};
        parallel = parallel * 10 + static_cast<unsigned>(name[i] - u'0');
      }
      return zel::text::FormatW(u"LPT%d:", static_cast<int>(parallel + 1));
    }
  }
  return {};
}
}  // namespace

void PrtTrace(PRT_TRACE_CB trace, LPCWSTR format, ...) {
  if (!trace) return;
  va_list args;
  va_start(args, format);
  WString line = zel::text::VFormatW(format, args);
  va_end(args);
  if (line.size() > PRT_TRACE_CHARS) line.resize(PRT_TRACE_CHARS);
  trace(line.c_str());
}

DWORD EnumPresentPrinters(const GUID& interfaceClass, PRT_DEVICE_CB callback, void* context, PRT_TRACE_CB trace) {
  HDEVINFO set = SetupDiGetClassDevsW(&interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    PrtTrace(trace, u"EnumPresentPrinters: SetupDiGetClassDevs failed. err=%d", static_cast<int>(e));
    return e;
  }
  DWORD result = ERROR_SUCCESS;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0;; ++i) {
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &interfaceClass, i, &data)) {
      result = GetLastError();
      if (result != ERROR_NO_MORE_ITEMS)
        PrtTrace(trace, u"EnumPresentPrinters: SetupDiEnumDeviceInterfaces failed. err=%d", static_cast<int>(result));
      break;
    }
    DWORD needed = 0;
    SP_DEVINFO_DATA node{};
    node.cbSize = sizeof node;
    SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &needed, nullptr);
    if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) || needed > 64 * 1024) {
      result = GetLastError();
      PrtTrace(trace, u"EnumPresentPrinters: SetupDiGetDeviceInterfaceDetail failed. err=%d", static_cast<int>(result));
      break;
    }
    std::vector<BYTE> buffer(needed);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, needed, nullptr, &node)) {
      result = GetLastError();
      PrtTrace(trace, u"EnumPresentPrinters: SetupDiGetDeviceInterfaceDetail failed. err=%d", static_cast<int>(result));
      break;
    }
    const WString path(detail->DevicePath);
    WCHAR id[kInstanceIdChars] = {};
    if (!SetupDiGetDeviceInstanceIdW(set, &node, id, kInstanceIdChars, nullptr)) {
      PrtTrace(trace, u"EnumPresentPrinters: SetupDiGetDeviceInstanceId failed. err=%d path=%s",
               static_cast<int>(GetLastError()), path.c_str());
      continue;
    }
    WString instanceId(id);
    for (auto& c : instanceId)
      if (c == u'\\') c = u'#';
    const WString port = PortName(set, &data, &node, path, trace);
    if (callback && callback(context, instanceId.c_str(), port.c_str(), path.c_str()) == 0) {
      result = ERROR_CANCELLED;
      break;
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return result;
}

DWORD EnumPrinterDevices(PRT_DEVICE_CB callback, void* context, PRT_TRACE_CB trace) {
  const DWORD usb = EnumPresentPrinters(GUID_DEVINTERFACE_USBPRINT, callback, context, trace);
  // A walk that reached its normal end counts as done: parallel ports come next.
  if (usb == ERROR_CANCELLED) return usb;
  return EnumPresentPrinters(GUID_PARALLEL_DEVICE, callback, context, trace);
}

int PrinterPortClass(LPCWSTR portName) {
  if (!portName) return 5;
  const WString port(portName);
  if (port.find(u"COM") != WString::npos) return 2;
  if (port.find(u"LPT") != WString::npos) return 0;
  if (port.find(u"USB") != WString::npos) return 1;
  if (port.find(u"DOT4") != WString::npos) return 1;
  return 5;
}
