// ZELConfig::SendFileToDevice: the list of files goes to the package's send-to program in a
// list file of the user's private temporary folder, and the member waits for the program or
// for SetUICloseEvent.
#include <cstring>

#include "api/zel_config_state.h"
#include "config/install_settings.h"
#include "core/trace.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_handle.h"
#include "platform/file/file_ops.h"
#include "platform/file/file_types.h"
#include "platform/file/known_folders.h"
#include "platform/file/private_folder.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/process/process.h"
#include "platform/text/format.h"

namespace orvapiM {
namespace {

constexpr WCHAR kListFolder[] = u"zelsendto";
constexpr WCHAR kListFileName[] = u"zelsendto_explorer.txt";
constexpr WCHAR kSendToFormat[] =
    u"\"%ws\\zelsendto_explorer.exe\" -BD_ADDR=%02x:%02x:%02x:%02x:%02x:%02x -BD_NAME=ZIDEZEZORE \"@%ws\"";
constexpr DWORD kOpenRetryMs = 1000;
constexpr int kOpenAttempts = 11;

// The quoted paths of the list: the text between a double quote and the next. False for an
// unmatched quote or a path holding a line break, which would split its line in the list.
bool QuotedPaths(const std::u16string& list, std::vector<std::u16string>* paths) {
  size_t pos = 0;
  while ((pos = list.find(u'"', pos)) != std::u16string::npos) {
    const size_t end = list.find(u'"', pos + 1);
    if (end == std::u16string::npos) return false;
    std::u16string path = list.substr(pos + 1, end - pos - 1);
    if (path.find_first_of(u"\r\n") != std::u16string::npos) return false;
    paths->push_back(std::move(path));
    pos = end + 1;
  }
  return true;
}

// The list file, made anew and exclusively (an existing name, or a link in its place, is
// never written through) in the user's private folder below the temporary folder.
HANDLE CreateListFile(std::u16string* path) {
  WCHAR szTemp[MAX_PATH] = {};
  const DWORD n = GetTempPathW(MAX_PATH, szTemp);
  const std::u16string folder = std::u16string(szTemp, n < MAX_PATH ? n : 0) + kListFolder;
  *path = folder + u"\\" + kListFileName;
  if (n == 0 || n >= MAX_PATH || path->size() >= MAX_PATH) {
    ZelTraceErr("ZELConfig::SendFileToDevice GetTempPath failed");
    return INVALID_HANDLE_VALUE;
  }
  if (const DWORD made = zel::file::CreatePrivateFolder(folder.c_str()); made != ERROR_SUCCESS) {
    ZelTraceErr("ZELConfig::SendFileToDevice private folder failed = 0x%x", made);
    return INVALID_HANDLE_VALUE;
  }
  // The list of an earlier send may still be open in its program: retried for a while.
  for (int attempt = 1;; ++attempt) {
    if (!DeleteFileW(path->c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND &&
        GetLastError() != ERROR_ACCESS_DENIED && GetLastError() != ERROR_SHARING_VIOLATION)
      return INVALID_HANDLE_VALUE;
    const HANDLE file =
        CreateFileW(path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_FILE_EXISTS;
    if (!busy || attempt == kOpenAttempts) return INVALID_HANDLE_VALUE;
    Sleep(kOpenRetryMs);
  }
}

// UTF-16 text with its byte-order mark, each path on a line of its own.
bool WriteList(HANDLE file, const std::vector<std::u16string>& paths) {
  std::u16string text(1, u'\xFEFF');
  for (const std::u16string& path : paths) text += path + u"\r\n";
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  DWORD written = 0;
  return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
}

}  // namespace

ZEL_CONFIG_RETCODE ZELConfig::SendFileToDevice(const std::u16string& strFileList) {
  ZELConfigState& s = *m_state;
  m_dwLastError = CONFIG_SUCCESS;
  std::vector<std::u16string> paths;
  if (!QuotedPaths(strFileList, &paths)) {
    ZelTraceErr("ZELConfig::SendFileToDevice malformed file list");
    return ERROR_CREATE_TEMPFILE;
  }
  for (const std::u16string& path : paths) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      ZelTraceErr("ZELConfig::SendFileToDevice file not found %ws", path.c_str());
      return ERROR_CREATE_TEMPFILE;
    }
  }
  std::u16string listPath;
  const HANDLE file = CreateListFile(&listPath);
  if (file == INVALID_HANDLE_VALUE) {
    m_dwExtendedError = GetLastError();
    ZelTraceErr("ZELConfig::SendFileToDevice cannot create %ws", listPath.c_str());
    return ERROR_CREATE_TEMPFILE;
  }
  const bool written = WriteList(file, paths);
  CloseHandle(file);
  if (!written) {
    ZelTraceErr("ZELConfig::SendFileToDevice write failed");
    return ERROR_CREATE_TEMPFILE;
  }

  CBTInstallCfg install;
  install.Read();
  std::u16string installDir = install.m_szInstallDir;
  if (!installDir.empty() && installDir.back() == u'\\') installDir.pop_back();
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  std::u16string commandLine = zel::text::FormatW(kSendToFormat, installDir.c_str(), bda[0], bda[1], bda[2], bda[3],
                                                  bda[4], bda[5], listPath.c_str());

  // The event is this call's own: published only for its wait (a later send may publish its
  // own instead) and closed by this call once nobody can reach it any more.
  const HANDLE closeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  {
    std::lock_guard<std::mutex> hold(s.m_uiCloseEventLock);
    s.m_UICloseEvent.store(closeEvent);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    const HANDLE waits[] = {process.hProcess, closeEvent};
    WaitForMultipleObjects(closeEvent != nullptr ? 2 : 1, waits, FALSE, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    m_dwExtendedError = GetLastError();
    ZelTraceErr("ZELConfig::SendFileToDevice CreateProcess failed = 0x%x", m_dwExtendedError);
    m_dwLastError = ERROR_CREATE_TEMPFILE;
  }
  {
    std::lock_guard<std::mutex> hold(s.m_uiCloseEventLock);
    HANDLE published = closeEvent;
    s.m_UICloseEvent.compare_exchange_strong(published, nullptr);
  }
  if (closeEvent != nullptr) CloseHandle(closeEvent);
  return m_dwLastError;
}

}  // namespace orvapiM
