// Printer device nodes from the world, their interface keys, the handles answering the 1284
// device ID and LPT status requests, and the printer class driver lists.
#include "platform/setupapi/printer_nodes.h"

#include <cstring>
#include <memory>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/device.h"
#include "platform/file/device_interface.h"
#include "platform/kernel/handle_table.h"
#include "platform/service/service.h"
#include "platform/text/case_fold.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "sim/world.h"

namespace zel::setupapi {
namespace {

constexpr char16_t kDeviceClassesKey[] = u"System\\CurrentControlSet\\Control\\DeviceClasses\\";
constexpr DWORD kMaxPathChars = 1024;

std::u16string InterfacePath(const sim::SimPrinterDevice& d) {
  std::u16string id = text::Utf8ToUtf16(d.instanceId);
  for (auto& c : id)
    if (c == u'\\') c = u'#';
  return u"\\\\?\\" + id + u"#" + GuidPathText(d.parallel ? GUID_PARALLEL_DEVICE : GUID_DEVINTERFACE_USBPRINT);
}

std::optional<sim::SimPrinterDevice> DeviceByInstanceId(std::u16string_view instanceId) {
  for (const auto& d : sim::TheWorld().Snapshot().printers.devices)
    if (text::EqualsNoCase(text::Utf8ToUtf16(d.instanceId), instanceId)) return d;
  return std::nullopt;
}

std::optional<sim::SimPrinterDevice> DeviceByPath(std::u16string_view path) {
  for (const auto& d : sim::TheWorld().Snapshot().printers.devices)
    if (text::EqualsNoCase(InterfacePath(d), path)) return d;
  return std::nullopt;
}

// The handles of one printer interface: its device ID (as the device gives it, without the
// length) and its LPT status byte.
class PrinterInterfaceHandler : public file::DeviceHandler {
 public:
  explicit PrinterInterfaceHandler(std::u16string instanceId) : m_instanceId(std::move(instanceId)) {}
  void Start(std::shared_ptr<file::IoRequest> request) override {
    const std::optional<sim::SimPrinterDevice> d = DeviceByInstanceId(m_instanceId);
    if (!d || !d->present) {
      request->Complete(ERROR_DEV_NOT_EXIST);
      return;
    }
    if (request->ControlCode() == IOCTL_PAR_QUERY_DEVICE_ID) {
      const bool held = sim::TheWorld().Snapshot().printers.spooler.holdsPorts &&
                        service::SpoolerState() != SERVICE_STOPPED;
      if (held) {
        request->Complete(ERROR_BUSY);
        return;
      }
      if (d->deviceId.empty()) {
        request->Complete(ERROR_NOT_READY);
        return;
      }
      const size_t n = std::min<size_t>(d->deviceId.size(), request->OutputCapacity());
      const auto* bytes = reinterpret_cast<const BYTE*>(d->deviceId.data());
      request->Complete(n < d->deviceId.size() ? ERROR_MORE_DATA : ERROR_SUCCESS, {bytes, n}, static_cast<DWORD>(n));
    } else if (request->ControlCode() == IOCTL_USBPRINT_GET_LPT_STATUS && !d->parallel) {
      if (request->OutputCapacity() < 1) {
        request->Complete(ERROR_INSUFFICIENT_BUFFER);
        return;
      }
      const BYTE status = d->lptStatus;
      request->Complete(ERROR_SUCCESS, {&status, 1}, 1);
    } else {
      request->Complete(ERROR_INVALID_FUNCTION);
    }
  }

 private:
  const std::u16string m_instanceId;
};

DeviceNode PrinterNode(const sim::SimPrinterDevice& d) {
  DeviceNode node;
  node.setupClass = GUID_DEVCLASS_PRINTER;
  node.instanceId = text::Utf8ToUtf16(d.instanceId);
  node.hardwareIds = {node.instanceId.substr(0, node.instanceId.rfind(u'\\'))};
  node.friendlyName = d.parallel ? u"Printer Port" : u"USB Printing Support";
  node.present = d.present;
  node.interfaces.push_back({d.parallel ? GUID_PARALLEL_DEVICE : GUID_DEVINTERFACE_USBPRINT, InterfacePath(d)});
  return node;
}

}  // namespace

void AppendPrinterNodes(std::vector<DeviceNode>& nodes) {
  for (const auto& d : sim::TheWorld().Snapshot().printers.devices) {
    if (d.instanceId.empty() || d.instanceId.size() > kMaxPathChars) continue;
    DeviceNode node = PrinterNode(d);
    file::BindDeviceInterfaceClass(node.interfaces.front().path,
                                   std::make_shared<PrinterInterfaceHandler>(node.instanceId));
    nodes.push_back(std::move(node));
  }
}

std::optional<std::u16string> PrinterPhysicalObjectName(std::u16string_view instanceId) {
  const std::optional<sim::SimPrinterDevice> d = DeviceByInstanceId(instanceId);
  if (!d || !d->parallel) return std::nullopt;
  return text::FormatW(u"\\Device\\Parallel%u", d->parallelNumber);
}

}  // namespace zel::setupapi

using namespace zel::setupapi;

HKEY SetupDiOpenDeviceInterfaceRegKey(HDEVINFO deviceInfoSet, PSP_DEVICE_INTERFACE_DATA deviceInterfaceData, DWORD,
                                      REGSAM samDesired) {
  auto failed = [](DWORD error) {
    SetLastError(error);
    return reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
  };
  DWORD needed = 0;
  SetupDiGetDeviceInterfaceDetailW(deviceInfoSet, deviceInterfaceData, nullptr, 0, &needed, nullptr);
  if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) || needed > 4 * kMaxPathChars) return failed(GetLastError());
  std::vector<BYTE> buffer(needed);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
  if (!SetupDiGetDeviceInterfaceDetailW(deviceInfoSet, deviceInterfaceData, detail, needed, nullptr, nullptr))
    return failed(GetLastError());
  const std::u16string path(detail->DevicePath);
  const std::optional<sim::SimPrinterDevice> d = DeviceByPath(path);
  // Only printer interfaces keep values here.
  if (!d) return failed(ERROR_FILE_NOT_FOUND);
  std::u16string keyName = path;
  if (keyName.size() > 4) keyName = u"##?#" + keyName.substr(4);
  const std::u16string key = kDeviceClassesKey +
                             GuidPathText(d->parallel ? GUID_PARALLEL_DEVICE : GUID_DEVINTERFACE_USBPRINT) + u"\\" +
                             keyName + u"\\#\\Device Parameters";
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) ==
      ERROR_SUCCESS) {
    RegDeleteValueW(hKey, u"Base Name");
    RegDeleteValueW(hKey, u"Port Number");
    if (d->baseName) {
      const std::u16string base = zel::text::Utf8ToUtf16(*d->baseName);
      RegSetValueExW(hKey, u"Base Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(base.c_str()),
                     static_cast<DWORD>((base.size() + 1) * sizeof(WCHAR)));
    }
    if (d->portNumber)
      RegSetValueExW(hKey, u"Port Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*d->portNumber),
                     sizeof(DWORD));
    RegCloseKey(hKey);
  }
  const LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, samDesired, &hKey);
  return rc == ERROR_SUCCESS ? hKey : failed(static_cast<DWORD>(rc));
}

// The driver list is the world's printer class drivers, read when enumerated.
namespace {
bool ValidSet(HDEVINFO set) {
  SP_DEVINFO_DATA d{};
  d.cbSize = sizeof d;
  return SetupDiEnumDeviceInfo(set, 0, &d) || GetLastError() == ERROR_NO_MORE_ITEMS;
}

std::vector<sim::SimPrinterDriver> Drivers() { return sim::TheWorld().Snapshot().printers.drivers; }

void CopyText(WCHAR* out, size_t chars, const std::u16string& text) {
  const size_t n = std::min(text.size(), chars - 1);
  std::memcpy(out, text.data(), n * sizeof(WCHAR));
  out[n] = 0;
}
}  // namespace

HDEVINFO SetupDiCreateDeviceInfoList(const GUID*, HWND) {
  // An empty set: none of the world's classes has the all-zero class GUID.
  static constexpr GUID kNoClass{};
  return SetupDiGetClassDevsW(&kNoClass, nullptr, nullptr, 0);
}

BOOL SetupDiBuildDriverInfoList(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA, DWORD driverType) {
  if (!ValidSet(deviceInfoSet)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (driverType != SPDIT_CLASSDRIVER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

BOOL SetupDiEnumDriverInfoW(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA, DWORD driverType, DWORD memberIndex,
                            SP_DRVINFO_DATA_W* driverInfoData) {
  if (!ValidSet(deviceInfoSet)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (driverType != SPDIT_CLASSDRIVER || !driverInfoData || driverInfoData->cbSize != sizeof(SP_DRVINFO_DATA_W)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto drivers = Drivers();
  if (memberIndex >= drivers.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  driverInfoData->DriverType = SPDIT_CLASSDRIVER;
  driverInfoData->Reserved = memberIndex + 1;
  CopyText(driverInfoData->Description, 256, zel::text::Utf8ToUtf16(drivers[memberIndex].description));
  driverInfoData->MfgName[0] = 0;
  driverInfoData->ProviderName[0] = 0;
  return TRUE;
}

BOOL SetupDiGetDriverInfoDetailW(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA, SP_DRVINFO_DATA_W* driverInfoData,
                                 SP_DRVINFO_DETAIL_DATA_W* detail, DWORD detailSize, LPDWORD requiredSize) {
  if (!ValidSet(deviceInfoSet)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const auto drivers = Drivers();
  if (!driverInfoData || driverInfoData->Reserved == 0 || driverInfoData->Reserved > drivers.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const sim::SimPrinterDriver& driver = drivers[driverInfoData->Reserved - 1];
  std::u16string list;
  for (const auto& id : driver.hardwareIds) list += zel::text::Utf8ToUtf16(id) + u'\0';
  list += u'\0';
  const DWORD needed =
      static_cast<DWORD>(offsetof(SP_DRVINFO_DETAIL_DATA_W, HardwareID) + list.size() * sizeof(WCHAR));
  if (requiredSize) *requiredSize = needed;
  if (!detail || detail->cbSize != sizeof(SP_DRVINFO_DETAIL_DATA_W) || detailSize < needed) {
    SetLastError(detail && detail->cbSize != sizeof(SP_DRVINFO_DETAIL_DATA_W) ? ERROR_INVALID_USER_BUFFER
                                                                               : ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  CopyText(detail->DrvDescription, 256, zel::text::Utf8ToUtf16(driver.description));
  detail->CompatIDsOffset = 0;
  detail->CompatIDsLength = 0;
  std::memcpy(detail->HardwareID, list.data(), list.size() * sizeof(WCHAR));
  return TRUE;
}
