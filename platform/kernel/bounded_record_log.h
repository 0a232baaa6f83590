// A process-wide list of records that threads append to under a lock, bounded so that a
// runaway caller cannot grow it without end: the records past the bound are dropped.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace zel::kernel {

template <typename Record, std::size_t kMaxRecords>
class BoundedRecordLog {
 public:
  void Add(Record record) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_records.size() < kMaxRecords) m_records.push_back(std::move(record));
  }

  // A copy, in the order added.
  std::vector<Record> Records() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_records;
  }

  void Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_records.clear();
  }

 private:
  mutable std::mutex m_lock;
  std::vector<Record> m_records;
};

}  // namespace zel::kernel
