// The setup library stand-in: operation 3 empties a folder of the Windows name space.
#include "package/setup_library/setup_library.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <type_traits>

#include "platform/base/win_error.h"
#include "platform/file/path_map.h"
#include "platform/module/module_registry.h"
#include "platform/text/code_page.h"

namespace zel::package {
namespace {

constexpr size_t kMaxRecordedCalls = 1000;
constexpr size_t kMaxPathInput = 1024;

// Guards the call log, which is reached through Calls() with this lock held.
std::mutex g_lock;
std::deque<SetupLibraryCall>& Calls() {
  // Allocated once and not destroyed, so a call arriving while the process shuts down still finds
  // the log.
  static auto* calls = new std::deque<SetupLibraryCall>;
  return *calls;
}

DWORD EmptyFolder(LPCSTR pszPath) {
  // Null is tested before the pointer is read, and the length counts bytes of the ANSI text.
  if (pszPath == nullptr || *pszPath == '\0' || std::strlen(pszPath) > kMaxPathInput) return ERROR_INVALID_PARAMETER;
  std::string host;
  if (zel::file::ToHostPath(zel::text::AnsiToWide(pszPath).c_str(), &host) != ERROR_SUCCESS)
    return ERROR_PATH_NOT_FOUND;
  std::error_code ec;
  // symlink_status does not follow a link, so a path that is itself a link to a folder is refused
  // with ERROR_PATH_NOT_FOUND.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(host, ec))) return ERROR_PATH_NOT_FOUND;
  // Only the entries are removed, each with its whole subtree, so the folder itself stays. A link
  // inside is deleted as a link and its target is left alone.
  for (const auto& entry : std::filesystem::directory_iterator(host, ec)) std::filesystem::remove_all(entry.path(), ec);
  return ec ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

DWORD ZELSETUP_DirectoryOp(DWORD dwOp, LPCSTR pszPath, LPCSTR pszSecondPath) {
  // Runs before the lock is taken, so a long deletion does not hold up readers of the log; entries
  // are thus in order of completion.
  const DWORD result = dwOp == ZELSETUP_DIROP_EMPTY_FOLDER ? EmptyFolder(pszPath) : ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> hold(g_lock);
  // At 1000 records the oldest makes room for the new one.
  if (Calls().size() == kMaxRecordedCalls) Calls().pop_front();
  // Refused calls are recorded too: a path of 3000 bytes is kept as its first 1024, and a null
  // path as an empty string.
  Calls().push_back({dwOp, pszPath ? std::string(pszPath, strnlen(pszPath, kMaxPathInput)) : std::string(),
                     pszSecondPath ? std::string(pszSecondPath, strnlen(pszSecondPath, kMaxPathInput)) : std::string(),
                     result});
  return result;
}

}  // namespace

void RegisterSetupLibrary() {
  // The registry holds an untyped function pointer that callers cast back, so a signature that
  // drifted from the published type would otherwise go unnoticed.
  static_assert(std::is_same_v<decltype(&ZELSETUP_DirectoryOp), PFN_ZELSETUP_DirectoryOp>);
  zel::module::RegisterModule(ZEL_SETUP_LIBRARY_NAME,
                              {{ZEL_SETUP_DIRECTORY_OP_EXPORT, zel::module::AsFarProc(&ZELSETUP_DirectoryOp)}});
}

void UnregisterSetupLibrary() { zel::module::UnregisterModule(ZEL_SETUP_LIBRARY_NAME); }

std::vector<SetupLibraryCall> SetupLibraryCalls() {
  std::lock_guard<std::mutex> hold(g_lock);
  return {Calls().begin(), Calls().end()};
}

void ClearSetupLibraryCalls() {
  std::lock_guard<std::mutex> hold(g_lock);
  Calls().clear();
}

}  // namespace zel::package
