// The HID hosts' bounded report log.
#include "sim/hid_host.h"

namespace sim {

void HidHostLog::Record(HidHostReport report) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_reports.size() == kMaxReports) m_reports.pop_front();
  m_reports.push_back(std::move(report));
}

std::vector<HidHostReport> HidHostLog::Reports() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return {m_reports.begin(), m_reports.end()};
}

size_t HidHostLog::Count() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_reports.size();
}

void HidHostLog::Clear() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_reports.clear();
}

HidHostLog& TheHidHostLog() {
  static HidHostLog* const log = new HidHostLog;  // outlives static destructors of writers
  return *log;
}

}  // namespace sim
