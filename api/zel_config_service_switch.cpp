// ZELConfig::StopServices and StartServices: the local services that start automatically are
// switched off for a while (the headset, audio gateway and HID services stay), and the same
// ones switched on again afterwards.
#include <algorithm>

#include "api/zel_config_state.h"
#include "config/app_service_settings.h"
#include "config/settings_iterators.h"
#include "core/trace.h"
#include "platform/base/win_error.h"

namespace orvapiM {
namespace {

constexpr size_t kMaxServices = 64;
constexpr DWORD kExemptServices[] = {0x1108, 0x1112, 0x1124};

bool IsExempt(DWORD uuid) {
  return std::find(std::begin(kExemptServices), std::end(kExemptServices), uuid) != std::end(kExemptServices);
}

void ResetStackConfiguration(ZELConfigState& s) {
  if (s.m_porvAPI != nullptr) s.m_porvAPI->BtmResetConfiguration();
}

}  // namespace

void ZELConfig::StopServices() {
  ZELConfigState& s = *m_state;
  CBTServiceCfgIterator entries;
  WCHAR name[CFG_KEY_CHARS] = {};
  int stopped = 0;
  // The list grows across calls until StartServices: a second stop loses none of the first's.
  for (size_t walked = 0; walked < kMaxServices && entries.GetNext(name); ++walked) {
    CBTServiceCfg service(name);
    if (service.Read() != ERROR_SUCCESS || service.m_dwAuto == 0 || IsExempt(service.m_dwUUID)) continue;
    const bool known = std::find(s.m_UUIDS.begin(), s.m_UUIDS.end(), service.m_dwUUID) != s.m_UUIDS.end();
    // A service that could not be remembered is left running rather than lost.
    if (!known && s.m_UUIDS.size() >= kMaxServices) continue;
    service.m_dwAuto = 0;
    if (service.Save() != ERROR_SUCCESS) continue;
    if (!known) s.m_UUIDS.push_back(service.m_dwUUID);
    ++stopped;
  }
  ZelTrace("StopServices cnt %d", stopped);
  if (stopped > 0) ResetStackConfiguration(s);
}

void ZELConfig::StartServices() {
  ZELConfigState& s = *m_state;
  if (s.m_UUIDS.empty()) return;
  CBTServiceCfgIterator entries;
  WCHAR name[CFG_KEY_CHARS] = {};
  int started = 0;
  for (size_t walked = 0; walked < kMaxServices && entries.GetNext(name); ++walked) {
    CBTServiceCfg service(name);
    if (service.Read() != ERROR_SUCCESS || service.m_dwAuto != 0) continue;
    if (std::find(s.m_UUIDS.begin(), s.m_UUIDS.end(), service.m_dwUUID) == s.m_UUIDS.end()) continue;
    ZelTrace("Starting %S", name);
    service.m_dwAuto = 1;
    if (service.Save() == ERROR_SUCCESS) ++started;
  }
  s.m_UUIDS.clear();
  if (started > 0) {
    ZelTrace("Start services cnt %d", started);
    ResetStackConfiguration(s);
  }
}

}  // namespace orvapiM
