// The default printer, its 1284 cache and the spooler around it.
#include "desktop/default_printer.h"

#include <cstring>

#include <algorithm>

#include "desktop/printer_drivers.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/device.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/clock.h"
#include "platform/registry/registry.h"
#include "platform/service/service.h"
#include "platform/setupapi/printer_nodes.h"
#include "platform/spooler/spooler.h"
#include "platform/text/case_fold.h"

namespace {

WString CacheValueName(const WString& instanceId) {
  WString name = instanceId;
  for (auto& c : name)
    if (c == u'\\') c = u'#';
  return name;
}

struct PortMatch {
  WString port;
  WString instanceId;
  WString devicePath;
  bool found = false;
};

int MatchPort(void* context, LPCWSTR instanceId, LPCWSTR portName, LPCWSTR devicePath) {
  auto* m = static_cast<PortMatch*>(context);
  if (zel::text::EqualsNoCase(portName, m->port)) {
    m->instanceId = instanceId;
    m->devicePath = devicePath;
    m->found = true;
    return 0;
  }
  return 1;
}

std::vector<BYTE> Printers(DWORD* count) {
  DWORD needed = 0;
  *count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, count);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, count)) {
    *count = 0;
    return {};
  }
  return buffer;
}

}  // namespace

bool IsValidBlob1284(const Blob1284& blob) {
  if (blob.size() < 2 || blob.size() > PRT_MAX_1284_BYTES) return false;
  return ((static_cast<size_t>(blob[0]) << 8) | blob[1]) == (IsBluetoothBlob1284(blob) ? 0 : blob.size());
}

std::optional<Blob1284> CDefaultPrinter::read1284(LPCWSTR devicePath, DWORD* length, PRT_TRACE_CB trace) {
  if (length) *length = 0;
  HANDLE h = CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    PrtTrace(trace, u"CDefaultPrinter::read1284: error %d on line %d", static_cast<int>(GetLastError()), __LINE__);
    return std::nullopt;
  }
  Blob1284 blob(2 + PRT_DEVICE_ID_AREA);
  DWORD got = 0;
  const BOOL ok = DeviceIoControl(h, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, 0, blob.data() + 2, PRT_DEVICE_ID_AREA, &got,
                                  nullptr);
  const DWORD error = GetLastError();
  CloseHandle(h);
  if (!ok) {
    PrtTrace(trace, u"CDefaultPrinter::read1284: error %d on line %d", static_cast<int>(error), __LINE__);
    return std::nullopt;
  }
  got = std::min(got, PRT_DEVICE_ID_AREA);
  while (got > 0 && blob[1 + got] == 0) --got;
  if (got == 0) {
    PrtTrace(trace, u"CDefaultPrinter::read1284: error %d on line %d", 0, __LINE__);
    return std::nullopt;
  }
  const DWORD total = got + 2;
  blob.resize(total);
  blob[0] = static_cast<BYTE>(total >> 8);
  blob[1] = static_cast<BYTE>(total & 0xFF);
  if (length) *length = total;
  return blob;
}

bool CDefaultPrinter::GetPrinter(WString* name, WString* instanceId, WString* devicePath, WString* port,
                                 WString* driver) {
  WCHAR defaultName[260] = {};
  DWORD size = 260;
  if (!GetDefaultPrinterW(defaultName, &size)) {
    PrtTrace(m_trace, u"CDefaultPrinter::GetPrinter: no name");
    PrtTrace(m_trace, u"CDefaultPrinter::GetPrinter: failed on line %d with error %d", __LINE__,
             static_cast<int>(ERROR_PRINTER_NOT_USABLE));
    return false;
  }
  DWORD count = 0;
  const std::vector<BYTE> buffer = Printers(&count);
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  bool found = false;
  for (DWORD i = 0; i < count; ++i) {
    if (!printers[i].pPrinterName || !zel::text::EqualsNoCase(printers[i].pPrinterName, defaultName)) {
      PrtTrace(m_trace, u"CDefaultPrinter::GetPrinter: ignore printer %s", printers[i].pPrinterName);
      continue;
    }
    PrtTrace(m_trace, u"CDefaultPrinter::GetPrinter: found printer %s", printers[i].pPrinterName);
    *name = printers[i].pPrinterName;
    *port = printers[i].pPortName ? printers[i].pPortName : u"";
    *driver = printers[i].pDriverName ? printers[i].pDriverName : u"";
    found = true;
    break;
  }
  if (!found || !IsUsablePortClass(PrinterPortClass(port->c_str()))) {
    PrtTrace(m_trace, u"CDefaultPrinter::GetPrinter: failed on line %d with error %d", __LINE__,
             static_cast<int>(ERROR_PRINTER_NOT_USABLE));
    return false;
  }
  PortMatch match;
  match.port = *port;
  EnumPrinterDevices(&MatchPort, &match, m_trace);
  if (!match.found) {
    PrtTrace(m_trace, u"CDefaultPrinter::GetPrinter: failed on line %d with error %d", __LINE__,
             static_cast<int>(ERROR_NO_MATCHING_PRINTER_DEVICE));
    return false;
  }
  *instanceId = match.instanceId;
  *devicePath = match.devicePath;
  return true;
}

std::optional<Blob1284> CDefaultPrinter::Get1284(const WString& instanceId) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PRT_CACHE_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  Blob1284 blob(PRT_MAX_1284_BYTES);
  DWORD type = REG_NONE, cb = PRT_MAX_1284_BYTES;
  const LSTATUS rc = RegQueryValueExW(key, CacheValueName(instanceId).c_str(), nullptr, &type, blob.data(), &cb);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_BINARY) return std::nullopt;
  blob.resize(cb);
  // Written by others: a blob whose length disagrees with its size is not a cache entry.
  if (!IsValidBlob1284(blob)) return std::nullopt;
  return blob;
}

namespace {
bool StoreBlob(const WString& instanceId, const Blob1284& blob) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, PRT_CACHE_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const LSTATUS rc = RegSetValueExW(key, CacheValueName(instanceId).c_str(), 0, REG_BINARY, blob.data(),
                                    static_cast<DWORD>(blob.size()));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}
}  // namespace

bool CDefaultPrinter::Update1284(const WString& devicePath, const WString& instanceId) {
  DWORD length = 0;
  const std::optional<Blob1284> blob = read1284(devicePath.c_str(), &length, m_trace);
  return blob && StoreBlob(instanceId, *blob);
}

bool CDefaultPrinter::SetEmpty1284(const WString& instanceId) { return StoreBlob(instanceId, Blob1284{0, 0}); }

bool CDefaultPrinter::StartStopSpooler(bool start, bool* noServiceManager) {
  auto fail = [&](int line, DWORD error) {
    PrtTrace(m_trace, u"CDefaultPrinter::StartStopSpooler(%d): failed on line %d with error %d", start ? 1 : 0, line,
             static_cast<int>(error));
    return false;
  };
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) {
    if (noServiceManager) *noServiceManager = true;
    return fail(__LINE__, GetLastError());
  }
  SC_HANDLE service = OpenServiceW(manager, u"Spooler", SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS);
  if (!service) {
    const DWORD e = GetLastError();
    CloseServiceHandle(manager);
    return fail(__LINE__, e);
  }
  SERVICE_STATUS status{};
  bool requested = true;
  if (start) {
    if (!StartServiceW(service, 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
      PrtTrace(m_trace, u"CDefaultPrinter::StartStopSpooler: StartService failed. err=%d", static_cast<int>(GetLastError()));
      Sleep(PRT_SPOOLER_RESTART_MS);
      requested = StartServiceW(service, 0, nullptr) || GetLastError() == ERROR_SERVICE_ALREADY_RUNNING;
    }
  } else {
    requested = ControlService(service, SERVICE_CONTROL_STOP, &status) || GetLastError() == ERROR_SERVICE_NOT_ACTIVE;
  }
  const DWORD wanted = start ? SERVICE_RUNNING : SERVICE_STOPPED;
  bool reached = false;
  for (int poll = 0; requested && poll < PRT_SPOOLER_POLLS; ++poll) {
    if (QueryServiceStatus(service, &status) && status.dwCurrentState == wanted) {
      reached = true;
      break;
    }
    Sleep(PRT_SPOOLER_POLL_MS);
  }
  const DWORD error = GetLastError();
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  if (!reached) return fail(__LINE__, requested ? ERROR_SERVICE_REQUEST_TIMEOUT : error);
  return true;
}

void CDefaultPrinter::Reset() {
  m_strName.clear();
  m_strDriver.clear();
  m_strPort.clear();
  m_strInstanceId.clear();
  m_blob.clear();
}

bool CDefaultPrinter::Update(bool* noServiceManager) {
  WString name, instanceId, devicePath, port, driver;
  const WString previous = m_strName;
  if (!GetPrinter(&name, &instanceId, &devicePath, &port, &driver)) {
    PrtTrace(m_trace, u"CDefaultPrinter::Update: no default printer. Previous=%s", previous.c_str());
    const bool changed = !m_strName.empty();
    Reset();
    return changed;
  }
  std::optional<Blob1284> cached = Get1284(instanceId);
  bool usable = true;
  if (cached) {
    if (IsBluetoothBlob1284(*cached)) {
      PrtTrace(m_trace, u"CDefaultPrinter::Update: can not use known BT printer=%s. Previous=%s", name.c_str(),
               previous.c_str());
      usable = false;
    } else {
      PrtTrace(m_trace, u"CDefaultPrinter::Update: known non-BT printer=%s. Previous=%s", name.c_str(), previous.c_str());
    }
  } else if (IsBtDrvInstalled(driver.c_str(), m_trace)) {
    SetEmpty1284(instanceId);
    PrtTrace(m_trace, u"CDefaultPrinter::Update: can not use new BT printer=%s. Previous=%s", name.c_str(),
             previous.c_str());
    usable = false;
  } else {
    PrtTrace(m_trace, u"CDefaultPrinter::Update: new non-BT printer=%s. Previous=%s", name.c_str(), previous.c_str());
  }
  if (!usable) {
    const bool changed = !m_strName.empty();
    Reset();
    return changed;
  }
  if (zel::text::EqualsNoCase(name, m_strName) && zel::text::EqualsNoCase(port, m_strPort)) return false;
  if (!cached) {
    if (Update1284(devicePath, instanceId)) {
      PrtTrace(m_trace, u"CDefaultPrinter::Update: new 1284 is written into registry cache");
    } else {
      PrtTrace(m_trace, u"CDefaultPrinter::Update: spooler is stopped");
      StartStopSpooler(false, noServiceManager);
      bool written = false;
      for (int attempt = 0; attempt < PRT_UPDATE_RETRIES && !written; ++attempt) {
        PrtTrace(m_trace, u"CDefaultPrinter::Update: Update1284 failed. Repeat after delay");
        Sleep(PRT_UPDATE_RETRY_MS);
        written = Update1284(devicePath, instanceId);
      }
      // The spooler comes back whatever the reads gave.
      StartStopSpooler(true, noServiceManager);
      if (written) PrtTrace(m_trace, u"CDefaultPrinter::Update: new 1284 is written into registry cache");
    }
    cached = Get1284(instanceId);
  }
  if (!cached) return false;
  m_strName = name;
  m_strDriver = driver;
  m_strPort = port;
  m_strInstanceId = instanceId;
  m_blob = *cached;
  PrtTrace(m_trace, u"CDefaultPrinter::Update: Updated new default printer=%s", name.c_str());
  return true;
}

BYTE GetPrinterStatusByte(LPCWSTR printerName, int portClass, LPCWSTR devicePath) {
  constexpr BYTE kReady = 0x18;
  if (portClass == 1 && devicePath && devicePath[0]) {
    HANDLE h = CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      BYTE status = 0;
      DWORD got = 0;
      const BOOL ok = DeviceIoControl(h, IOCTL_USBPRINT_GET_LPT_STATUS, nullptr, 0, &status, 1, &got, nullptr);
      CloseHandle(h);
      if (ok && got == 1) {
        const BYTE masked = status == 0 ? kReady : static_cast<BYTE>(status & 0x38);
        if (masked != kReady) return masked;
      }
    }
  }
  HANDLE printer = nullptr;
  if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return 0;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed < sizeof(PRINTER_INFO_2W) || !GetPrinterW(printer, 2, info.data(), needed, &needed)) {
    ClosePrinter(printer);
    return 0;
  }
  const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  BYTE result = kReady;
  if ((p->Status & 0x6418DA) || (p->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE))
    result = (p->Status & 0x858) ? 0x30 : 0x10;
  DWORD jobsNeeded = 0, jobCount = 0;
  EnumJobsW(printer, 0, 0xFFFFFFFF, 2, nullptr, 0, &jobsNeeded, &jobCount);
  std::vector<BYTE> jobs(jobsNeeded);
  if (jobsNeeded > 0 && EnumJobsW(printer, 0, 0xFFFFFFFF, 2, jobs.data(), jobsNeeded, &jobsNeeded, &jobCount)) {
    const auto* j = reinterpret_cast<const JOB_INFO_2W*>(jobs.data());
    for (DWORD i = 0; i < jobCount; ++i) {
      if (!(j[i].Status & JOB_STATUS_PRINTING)) continue;
      if (j[i].Status & (JOB_STATUS_ERROR | JOB_STATUS_OFFLINE | JOB_STATUS_PAPEROUT | JOB_STATUS_BLOCKED_DEVQ))
        result = static_cast<BYTE>(result & ~0x08);
      if (j[i].Status & JOB_STATUS_PAPEROUT) result = 0x30;
    }
  }
  ClosePrinter(printer);
  return result;
}
