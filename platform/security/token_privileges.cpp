// The process token: a handle-table object with the access it was opened with, and the
// process-wide set of enabled privileges.
#include "platform/security/token_privileges.h"

#include <array>
#include <mutex>
#include <set>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"
#include "platform/system/system_info.h"
#include "platform/text/case_fold.h"

namespace zel::security {
namespace {

// Imitates the process token and its privileges. OpenProcessToken makes a handle that carries only
// the access asked for, LookupPrivilegeValueW turns a name into the number from the fixed table,
// and AdjustTokenPrivileges uses both to switch privileges on or off. The enabled set belongs to
// the process and not to a token, so a change through one handle is seen through the others. It is
// guarded by its own lock and holds only numbers found in the table.
struct Privilege {
  DWORD value;
  const char16_t* name;
};

// The values the system gives these privileges on every machine.
constexpr std::array<Privilege, 8> kPrivileges = {{
    {8, u"SeSecurityPrivilege"},
    {9, u"SeTakeOwnershipPrivilege"},
    {10, SE_LOAD_DRIVER_NAME},
    {17, u"SeBackupPrivilege"},
    {18, u"SeRestorePrivilege"},
    {19, SE_SHUTDOWN_NAME},
    {20, u"SeDebugPrivilege"},
    {25, u"SeUndockPrivilege"},
}};

class Token : public kernel::KernelObject {
 public:
  explicit Token(DWORD access) : m_access(access) {}
  DWORD Access() const { return m_access; }

 private:
  // Fixed at opening: a handle opened without TOKEN_ADJUST_PRIVILEGES cannot gain it later.
  const DWORD m_access;
};

struct Enabled {
  std::mutex lock;
  std::set<DWORD> values;
};

// A function-local static, built on first use; C++ makes that construction thread-safe.
Enabled& ProcessPrivileges() {
  static Enabled enabled;
  return enabled;
}

// Returns null for a number outside the table, which AdjustTokenPrivileges uses to weed out
// unknown entries.
const Privilege* Find(DWORD value) {
  for (const Privilege& p : kPrivileges)
    if (p.value == value) return &p;
  return nullptr;
}

}  // namespace

std::vector<std::u16string> EnabledPrivileges() {
  std::lock_guard<std::mutex> hold(ProcessPrivileges().lock);
  std::vector<std::u16string> names;
  // Find cannot return null here because AdjustTokenPrivileges checks each number before inserting
  // it. Any new code that inserts must do the same. The set is ordered, so names come out by
  // ascending number, not in the order they were enabled.
  for (DWORD value : ProcessPrivileges().values) names.emplace_back(Find(value)->name);
  return names;
}

void ResetPrivileges() {
  std::lock_guard<std::mutex> hold(ProcessPrivileges().lock);
  ProcessPrivileges().values.clear();
}

}  // namespace zel::security

BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token) {
  if (token == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only the current process has a token here; a handle to any other is answered with
  // ERROR_INVALID_HANDLE.
  if (process != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *token = zel::kernel::InsertHandle(std::make_shared<zel::security::Token>(desiredAccess));
  return TRUE;
}

BOOL LookupPrivilegeValueW(LPCWSTR systemName, LPCWSTR name, PLUID luid) {
  // A null or empty systemName means this machine; naming a system is refused.
  if (name == nullptr || luid == nullptr || (systemName != nullptr && systemName[0] != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (const zel::security::Privilege& p : zel::security::kPrivileges) {
    // Letter case is ignored. SE_SHUTDOWN_NAME, for instance, yields low part 19 and high part 0,
    // the form AdjustTokenPrivileges expects back.
    if (zel::text::EqualsNoCase(name, p.name)) {
      *luid = {p.value, 0};
      return TRUE;
    }
  }
  SetLastError(ERROR_NO_SUCH_PRIVILEGE);
  return FALSE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAllPrivileges, PTOKEN_PRIVILEGES newState, DWORD bufferLength,
                           PTOKEN_PRIVILEGES previousState, LPDWORD returnLength) {
  (void)bufferLength;
  (void)returnLength;
  // Handle and access are checked before the other arguments, so a bad handle wins over a null
  // newState.
  const auto object = zel::kernel::LookupHandleAs<zel::security::Token>(token);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if ((object->Access() & TOKEN_ADJUST_PRIVILEGES) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The previous state cannot be reported, so asking for it is refused before anything changes.
  // newState may be null only when everything is being disabled.
  if (previousState != nullptr || (!disableAllPrivileges && newState == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& enabled = zel::security::ProcessPrivileges();
  // Held across the whole loop, so EnabledPrivileges sees either none or all of one call's
  // changes.
  std::lock_guard<std::mutex> hold(enabled.lock);
  if (disableAllPrivileges) {
    enabled.values.clear();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  bool allAssigned = true;
  for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
    const LUID_AND_ATTRIBUTES& entry = newState->Privileges[i];
    // An unknown entry is skipped and the rest still apply: with 19 and 99 both marked enabled, 19
    // is switched on and 99 ignored.
    if (entry.Luid.HighPart != 0 || zel::security::Find(entry.Luid.LowPart) == nullptr) {
      allAssigned = false;
      continue;
    }
    // An entry without the enabled bit, for example with attributes 0, switches its privilege off.
    // Privileges not listed keep their state.
    if ((entry.Attributes & SE_PRIVILEGE_ENABLED) != 0)
      enabled.values.insert(entry.Luid.LowPart);
    else
      enabled.values.erase(entry.Luid.LowPart);
  }
  // The call returns TRUE even after skipping entries, so callers must read the last error to
  // learn of it. That is why success sets it explicitly.
  SetLastError(allAssigned ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
  return TRUE;
}
