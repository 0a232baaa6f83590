// Class driver lists of the printer setup class, and the Bluetooth driver test.
#include "desktop/printer_drivers.h"

#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/setupapi/printer_nodes.h"
#include "platform/text/case_fold.h"

namespace {
constexpr size_t kMaxHardwareIdChars = 260;
constexpr char16_t kBluetoothEnumerator[] = u"BTHPRINT\\";
}  // namespace

bool CAllPrtDrivers::Build() {
  if (m_built) return true;
  HDEVINFO set = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PRINTER, nullptr);
  if (set == INVALID_HANDLE_VALUE) {
    PrtTrace(m_trace, u"CAllPrtDrivers::Enum: SetupDiCreateDeviceInfoList failed. err=%d", static_cast<int>(GetLastError()));
    return false;
  }
  if (!SetupDiBuildDriverInfoList(set, nullptr, SPDIT_CLASSDRIVER)) {
    PrtTrace(m_trace, u"CAllPrtDrivers::Enum: SetupDiBuildDriverInfoList failed. err=%d", static_cast<int>(GetLastError()));
    SetupDiDestroyDeviceInfoList(set);
    return false;
  }
  SP_DRVINFO_DATA_W info{};
  info.cbSize = sizeof info;
  for (DWORD i = 0; SetupDiEnumDriverInfoW(set, nullptr, SPDIT_CLASSDRIVER, i, &info); ++i) {
    DWORD needed = 0;
    SetupDiGetDriverInfoDetailW(set, nullptr, &info, nullptr, 0, &needed);
    if (needed < sizeof(SP_DRVINFO_DETAIL_DATA_W) || needed > 256 * 1024) continue;
    std::vector<BYTE> buffer(needed);
    auto* detail = reinterpret_cast<SP_DRVINFO_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DRVINFO_DETAIL_DATA_W);
    if (!SetupDiGetDriverInfoDetailW(set, nullptr, &info, detail, needed, nullptr)) continue;
    Driver driver;
    driver.description = info.Description;
    // The list ends at an empty string or the end of what the call filled.
    const size_t units = (needed - offsetof(SP_DRVINFO_DETAIL_DATA_W, HardwareID)) / sizeof(WCHAR);
    const WCHAR* p = detail->HardwareID;
    size_t at = 0;
    while (at < units && p[at] != 0) {
      size_t n = 0;
      while (at + n < units && p[at + n] != 0) ++n;
      driver.hardwareIds.emplace_back(p + at, n);
      at += n + 1;
    }
    m_drivers.push_back(std::move(driver));
  }
  SetupDiDestroyDeviceInfoList(set);
  m_built = true;
  return true;
}

bool CAllPrtDrivers::Enum(PRT_DRIVER_CB callback, void* context) {
  if (!Build()) return false;
  for (const Driver& d : m_drivers) {
    if (callback && callback(context, d.description, d.hardwareIds) == 0) {
      PrtTrace(m_trace, u"CAllPrtDrivers::Enum: stopped on %s %s", d.description.c_str(),
               d.hardwareIds.empty() ? u"" : d.hardwareIds.front().c_str());
      return true;
    }
  }
  return false;
}

namespace {
struct DriverSearch {
  WString name;
  std::vector<WString> wanted;  // "BTHPRINT\..." upper-cased
  bool found = false;
};

// The part after the last '\' and before the last '_'; empty for an ID without both.
WString CorePart(const WString& id) {
  const size_t slash = id.rfind(u'\\');
  const size_t underscore = id.rfind(u'_');
  if (slash == WString::npos || underscore == WString::npos || underscore <= slash) return {};
  return id.substr(slash + 1, underscore - slash - 1);
}

int CollectWanted(void* context, const WString& description, const std::vector<WString>& ids) {
  auto* s = static_cast<DriverSearch*>(context);
  if (!zel::text::EqualsNoCase(description, s->name)) return 1;
  for (const WString& id : ids) {
    const WString core = CorePart(id);
    if (core.empty()) continue;
    const WString text = zel::text::Upcase(kBluetoothEnumerator + core);
    if (std::find(s->wanted.begin(), s->wanted.end(), text) == s->wanted.end()) s->wanted.push_back(text);
  }
  return 1;
}

int FindWanted(void* context, const WString&, const std::vector<WString>& ids) {
  auto* s = static_cast<DriverSearch*>(context);
  for (const WString& id : ids) {
    if (id.size() >= kMaxHardwareIdChars) continue;
    const WString upper = zel::text::Upcase(id);
    for (const WString& w : s->wanted)
      if (upper.find(w) != WString::npos) {
        s->found = true;
        return 0;
      }
  }
  return 1;
}
}  // namespace

bool IsBtDrvInstalled(LPCWSTR driverName, PRT_TRACE_CB trace) {
  DriverSearch search;
  search.name = driverName ? driverName : u"";
  CAllPrtDrivers drivers(trace);
  drivers.Enum(&CollectWanted, &search);
  if (search.wanted.empty()) {
    PrtTrace(trace, u"IsBtDrvInstalled: Driver is not found: %s", search.name.c_str());
    return false;
  }
  drivers.Enum(&FindWanted, &search);
  if (!search.found) PrtTrace(trace, u"IsBtDrvInstalled: BT Driver is not found: %s", search.name.c_str());
  return search.found;
}
