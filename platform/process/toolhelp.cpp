// Process snapshots: a kernel object holding the list as it was, read entry by entry.
#include "platform/process/toolhelp.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"
#include "platform/process/process_object.h"

namespace zel::process {

namespace {

// Copies the id and file name of the processes running at the time of the call into a kernel
// object, so later starts and ends do not disturb a reader. Process32FirstW and Process32NextW
// both go through Read to Snapshot::Next and differ only in the restart flag. The read position
// belongs to the snapshot, so callers sharing a handle share it too.
struct Entry {
  DWORD processId;
  std::u16string exeFile;
};

class Snapshot : public kernel::KernelObject {
 public:
  explicit Snapshot(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
  // Fills the entry at index (from 0 when restart) and moves on.
  BOOL Next(PROCESSENTRY32W* out, bool restart) {
    if (out == nullptr || out->dwSize < sizeof(PROCESSENTRY32W)) {
      SetLastError(ERROR_BAD_LENGTH);
      return FALSE;
    }
    std::lock_guard<std::mutex> g(m_lock);
    if (restart) m_next = 0;
    // The position stays at the end, so further calls keep failing until Process32FirstW restarts
    // the list.
    if (m_next >= m_entries.size()) {
      SetLastError(ERROR_NO_MORE_FILES);
      return FALSE;
    }
    const Entry& e = m_entries[m_next++];
    // Clears everything after dwSize, so fields with no data here read as 0 while the caller's
    // dwSize survives for the next call.
    std::memset(reinterpret_cast<BYTE*>(out) + sizeof(out->dwSize), 0, sizeof(*out) - sizeof(out->dwSize));
    out->th32ProcessID = e.processId;
    out->cntThreads = 1;
    // Longer names are cut to leave room for the NUL.
    const size_t chars = std::min<size_t>(e.exeFile.size(), MAX_PATH - 1);
    std::memcpy(out->szExeFile, e.exeFile.data(), chars * sizeof(WCHAR));
    out->szExeFile[chars] = 0;
    return TRUE;
  }

 private:
  const std::vector<Entry> m_entries;
  std::mutex m_lock;
  size_t m_next = 0;
};

BOOL Read(HANDLE snapshot, PROCESSENTRY32W* entry, bool restart) {
  auto s = kernel::LookupHandleAs<Snapshot>(snapshot);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return s->Next(entry, restart);
}

}  // namespace

}  // namespace zel::process

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  if (flags != TH32CS_SNAPPROCESS) {
    SetLastError(ERROR_INVALID_FLAGS);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<zel::process::Entry> entries;
  for (const auto& p : zel::process::detail::RunningProcesses()) entries.push_back({p->Id(), p->ExeFile()});
  return zel::kernel::InsertHandle(std::make_shared<zel::process::Snapshot>(std::move(entries)));
}

BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry) { return zel::process::Read(snapshot, entry, true); }
BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry) { return zel::process::Read(snapshot, entry, false); }
