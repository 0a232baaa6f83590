// CBtUtils helper programs: library commands through the system's library runner, programs of
// the installation, the control-panel applet, and finding a running program by name.
// Every command line quotes its paths and starts the program by its full path, so neither a
// path nor a text from a device, a file or the registry can add arguments or pick another
// program, and nothing is taken from the current directory.
#include "core/bt_utils.h"
#include "platform/base/win_error.h"
#include "platform/file/file_attributes.h"
#include "platform/file/known_folders.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/process/process.h"
#include "platform/process/toolhelp.h"
#include "platform/system/system_info.h"
#include "platform/text/format.h"
#include "platform/text/wide_string.h"

namespace {

constexpr int kServicePage = 4;
constexpr int kApplicationPage = 5;

// A full path ("C:\...") of an existing file that a command line can carry between quotes.
bool IsQuotableExistingFile(LPCWSTR path) {
  if (path == nullptr || path[0] == 0) return false;
  const std::u16string_view text(path);
  if (text.size() < 3 || text[1] != u':' || (text[2] != u'\\' && text[2] != u'/')) return false;
  if (text.find(u'"') != std::u16string_view::npos) return false;
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

WString FolderPath(UINT (*query)(LPWSTR, UINT)) {
  WCHAR path[MAX_PATH];
  const UINT n = query(path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? WString(path, n) : WString();
}

// Starts program with commandLine, waits at most dwWait and closes the handles. The exit
// code is the program's own once it ended, STILL_ACTIVE while it runs.
bool StartAndWait(const WString& program, WString commandLine, DWORD dwWait, DWORD* pExitCode) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info))
    return false;
  WaitForSingleObject(info.hProcess, dwWait);
  if (pExitCode != nullptr && !GetExitCodeProcess(info.hProcess, pExitCode)) *pExitCode = STILL_ACTIVE;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

bool IsWindows98() {
  OSVERSIONINFOEXW v{};
  v.dwOSVersionInfoSize = sizeof v;
  return GetVersionExW(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && v.dwMajorVersion == 4 &&
         v.dwMinorVersion == 10;
}

}  // namespace

BOOL CBtUtils::RunDLLCommandAndWait(LPCWSTR pCommand, LPCWSTR pDLLPath, DWORD dwWait, BOOL b16bit) {
  // The runner splits its argument at the first comma: a path holding one would change it.
  if (pCommand == nullptr || !IsQuotableExistingFile(pDLLPath) ||
      std::u16string_view(pDLLPath).find(u',') != std::u16string_view::npos)
    return FALSE;
  const WString folder = FolderPath(b16bit ? &GetWindowsDirectoryW : &GetSystemDirectoryW);
  if (folder.empty()) return FALSE;
  const WString runner = folder + (b16bit ? u"\\RUNDLL.EXE" : u"\\RUNDLL32.EXE");
  const WString commandLine = zel::text::FormatW(u"\"%s\" \"%s\",%s", runner.c_str(), pDLLPath, pCommand);
  return StartAndWait(runner, commandLine, dwWait, nullptr) ? TRUE : FALSE;
}

BOOL CBtUtils::RunExeAndWait(LPCWSTR pExePath, LPCWSTR pArguments, DWORD dwWait, DWORD* pExitCode) {
  if (pExePath == nullptr) return FALSE;
  const std::u16string_view arguments(pArguments ? pArguments : u"");
  if (std::u16string_view(pExePath).size() + arguments.size() > RUN_EXE_MAX_COMMAND_CHARS) return FALSE;
  if (!IsQuotableExistingFile(pExePath)) return FALSE;
  WString commandLine = zel::text::FormatW(u"\"%s\"", pExePath);
  if (!arguments.empty()) {
    commandLine += u' ';
    commandLine += arguments;
  }
  return StartAndWait(pExePath, commandLine, dwWait, pExitCode) ? TRUE : FALSE;
}

void CBtUtils::ConfigureServiceOrApp(BOOL bService, UINT32 tUUID, LPCWSTR szName) {
  const std::u16string_view name(szName ? szName : u"");
  // The name sits inside the applet's quoted, comma-separated arguments.
  if (name.find_first_of(u"\",") != std::u16string_view::npos) return;
  const WString system = FolderPath(&GetSystemDirectoryW);
  if (system.empty()) return;
  const WString library = system + u"\\shell32.dll";
  const WString command =
      zel::text::FormatW(u"Control_RunDLL ZELCPL.cpl %s\",%d,%u,%s,\"", IsWindows98() ? u"@0," : u"",
                         bService ? kServicePage : kApplicationPage, static_cast<unsigned>(tUUID),
                         WString(name).c_str());
  RunDLLCommandAndWait(command.c_str(), library.c_str(), 0, FALSE);
}

HANDLE CBtUtils::OpenProcessByName(LPCWSTR name, DWORD dwAccess) {
  if (name == nullptr) return nullptr;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE process = nullptr;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    // A match that ended since the snapshot was taken cannot be opened: try the next one.
    if (lstrcmpiW(entry.szExeFile, name) == 0 &&
        (process = OpenProcess(dwAccess, FALSE, entry.th32ProcessID)) != nullptr)
      break;
  }
  CloseHandle(snapshot);
  return process;
}
