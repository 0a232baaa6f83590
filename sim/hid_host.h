// The HID hosts of the world as the computer's HID role reaches them: every input report a host
// received on its interrupt channel, in a bounded log for tests and the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "sim/address.h"

namespace sim {

struct HidHostReport {
  Address host = 0;
  std::int64_t channel = 0;
  std::vector<std::uint8_t> bytes;

  bool operator==(const HidHostReport&) const = default;
};

class HidHostLog {
 public:
  // Past this many the oldest reports are dropped.
  static constexpr size_t kMaxReports = 4096;

  void Record(HidHostReport report);
  // Oldest first.
  std::vector<HidHostReport> Reports() const;
  size_t Count() const;
  void Clear();

 private:
  mutable std::mutex m_lock;
  std::deque<HidHostReport> m_reports;
};

HidHostLog& TheHidHostLog();

}  // namespace sim
