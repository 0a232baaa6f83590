// The idle test of the trace registry monitor: average processor use over a few poll
// intervals, from the system's idle, kernel and user times.
#include "core/trace_cpu_usage.h"

#include <cstring>

#include "core/trace_cpu_settings.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/sync.h"
#include "platform/system/system_times.h"

namespace {

ULONGLONG ToUInt64(const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

struct TimesSample {
  ULONGLONG idle = 0;
  ULONGLONG kernel = 0;
  ULONGLONG user = 0;
};

bool ReadTimes(TimesSample& s) {
  FILETIME idle, kernel, user;
  if (!GetSystemTimes(&idle, &kernel, &user)) return false;
  s = {ToUInt64(idle), ToUInt64(kernel), ToUInt64(user)};
  return true;
}

// Busy share of the interval between two readings, in percent. The kernel time includes the
// idle time, so busy = (kernel + user) - idle. Counters that went backwards count as idle.
DWORD UsagePercent(const TimesSample& prev, const TimesSample& cur) {
  if (cur.kernel < prev.kernel || cur.user < prev.user || cur.idle < prev.idle) return 0;
  const ULONGLONG total = (cur.kernel - prev.kernel) + (cur.user - prev.user);
  const ULONGLONG idle = cur.idle - prev.idle;
  if (total == 0 || idle >= total) return 0;
  return static_cast<DWORD>(((total - idle) * 100) / total);
}

}  // namespace

CCPUUsage::CCPUUsage(HANDLE hStopEvent)
    : m_dwSamples{},
      m_dwWaitTimeInSecs(120),
      m_dwCPUThresholdValue(10),
      m_dwCPUPollValue(500),
      m_hStopEvent(hStopEvent) {}

bool CCPUUsage::ReadCfgValues(bool bInitValues, DWORD& dwWaitTimeInSecs, DWORD& dwCPUThresholdValue,
                              DWORD& dwCPUPollValue) {
  const zel::core::GeneralCpuSettings s = zel::core::ReadGeneralCpuSettings();
  dwCPUPollValue = bInitValues ? s.dwInitCPUPollValue : s.dwNonMainCPUPollValue;
  dwWaitTimeInSecs = bInitValues ? s.dwInitCPUChkTimeOut : s.dwNonMainCPUChkTimeOut;
  dwCPUThresholdValue = s.dwCPUThresholdValue;
  return dwCPUPollValue != 0 && dwWaitTimeInSecs != 0 && dwCPUThresholdValue != 0;
}

bool CCPUUsage::CheckForStartBasedOnCPUUsage(DWORD dwWaitTimeInSecs, DWORD dwCPUThresholdValue, DWORD dwCPUPollValue,
                                             DWORD& dwLatestCPUUsage) {
  dwLatestCPUUsage = 0;
  m_dwWaitTimeInSecs = dwWaitTimeInSecs;
  m_dwCPUThresholdValue = dwCPUThresholdValue;
  m_dwCPUPollValue = dwCPUPollValue;
  std::memset(m_dwSamples, 0, sizeof m_dwSamples);
  const ULONGLONG startMs = GetTickCount64();
  Outcome outcome = Outcome::kNotMeasured;
  while ((GetTickCount64() - startMs) / 1000 < m_dwWaitTimeInSecs) {
    outcome = Measure(dwLatestCPUUsage);
    // Waiting on makes sense only while the machine is measurably busy.
    if (outcome != Outcome::kBusy) break;
  }
  return outcome == Outcome::kIdle;
}

bool CCPUUsage::CheckIfItCanBeStarted(DWORD& dwLatestCPUUsage) { return Measure(dwLatestCPUUsage) == Outcome::kIdle; }

CCPUUsage::Outcome CCPUUsage::Measure(DWORD& dwLatestCPUUsage) {
  dwLatestCPUUsage = 0;
  // A first reading as the base, so that every sample spans one poll interval rather than the
  // time since the system started.
  TimesSample prev;
  if (!ReadTimes(prev)) return Outcome::kNotMeasured;
  DWORD sum = 0;
  for (int i = 0; i < kSamplesPerCheck; ++i) {
    if (!WaitPollInterval()) return Outcome::kNotMeasured;
    TimesSample cur;
    if (!ReadTimes(cur)) return Outcome::kNotMeasured;
    m_dwSamples[i] = UsagePercent(prev, cur);
    sum += m_dwSamples[i];
    prev = cur;
  }
  dwLatestCPUUsage = sum / kSamplesPerCheck;
  return dwLatestCPUUsage <= m_dwCPUThresholdValue ? Outcome::kIdle : Outcome::kBusy;
}

bool CCPUUsage::WaitPollInterval() const {
  if (!m_hStopEvent) {
    Sleep(m_dwCPUPollValue);
    return true;
  }
  // A stop event that can no longer be waited on ends the checks as a signalled one does.
  return WaitForSingleObject(m_hStopEvent, m_dwCPUPollValue) == WAIT_TIMEOUT;
}
