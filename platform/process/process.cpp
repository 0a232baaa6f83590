// CreateProcessW over the stand-in program table: the image is found as the original finds it,
// must exist as a file, and its program runs on a kernel thread whose end ends the process.
#include "platform/process/process.h"

#include <optional>

#include "platform/base/win_error.h"
#include "platform/file/current_directory.h"
#include "platform/file/file_attributes.h"
#include "platform/file/known_folders.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/module/module.h"
#include "platform/process/command_line.h"
#include "platform/process/process_object.h"
#include "platform/process/program_lookup.h"
#include "platform/text/utf.h"

namespace zel::process {

namespace {

using detail::Process;

// The exit code the original reports for a program ended by an exception it did not catch.
constexpr DWORD kUncaughtExceptionExitCode = 0xE06D7363;

// Everything the new thread needs, allocated by CreateProcessW and deleted by RunProgram, or by
// CreateProcessW itself when no thread could be made.
struct Launch {
  std::shared_ptr<Process> process;
  ProgramMain main;
  ProgramRun run;
};

// Owns the Launch from its first line. If TerminateProcess has already ended the process, End
// changes nothing and that exit code stands, whatever the program returns. The event is closed
// only after the program has returned, which keeps terminateEvent usable while it runs.
DWORD RunProgram(LPVOID parameter) {
  std::unique_ptr<Launch> launch(static_cast<Launch*>(parameter));
  DWORD exitCode = 0;
  if (!launch->process->HasEnded()) {  // terminated while suspended: the program never runs
    try {
      exitCode = launch->main(launch->run);
    } catch (...) {
      exitCode = kUncaughtExceptionExitCode;
    }
  }
  launch->process->End(exitCode);
  detail::RemoveRunning(launch->process->Id());
  launch->process->CloseTerminateEvent();
  return exitCode;
}

// Drops the separator too: C:\app\a.exe gives C:\app and C:\a.exe gives C:, so FindImage has to
// add one back.
std::u16string FolderOf(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, slash));
}

bool HasFolder(std::u16string_view name) { return name.find_first_of(u"\\/:") != std::u16string_view::npos; }

std::u16string WithExeExtension(std::u16string name) {
  const size_t slash = name.find_last_of(u"\\/");
  const size_t dot = name.find_last_of(u'.');
  // A dot before the last separator belongs to a folder: in C:\v1.2\tool the dot is at 5 and the
  // separator at 7, so .exe is added.
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) name += u".exe";
  return name;
}

// ERROR_SUCCESS when path names an existing file.
DWORD CheckImageFile(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

std::u16string MainModuleFolder() {
  WCHAR path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return FolderOf(std::u16string_view(path, n));
}

std::u16string CurrentDirectory() {
  WCHAR path[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, path);
  // A result of MAX_PATH or more is the size needed, not a length, and the buffer then holds no
  // usable path. The empty text makes FindImage skip the folder.
  return n < MAX_PATH ? std::u16string(path, n) : std::u16string();
}

std::u16string SystemFolder(UINT (*query)(LPWSTR, UINT)) {
  WCHAR path[MAX_PATH];
  const UINT n = query(path, MAX_PATH);
  return n < MAX_PATH ? std::u16string(path, n) : std::u16string();
}

// The image path and the error that stops the start (ERROR_SUCCESS when the image exists).
struct Image {
  std::u16string path;
  DWORD error = ERROR_SUCCESS;
};

// A given applicationName is checked as it stands, with no search and no added extension. In the
// folder search the error of a failed candidate is dropped, so a search without a hit ends in
// ERROR_FILE_NOT_FOUND whatever stopped the candidates.
Image FindImage(LPCWSTR applicationName, const std::u16string& commandLine) {
  if (applicationName) {
    Image image{applicationName};
    image.error = CheckImageFile(image.path);
    return image;
  }
  const auto arguments = SplitCommandLine(commandLine);
  if (arguments.empty() || arguments[0].empty()) return {u"", ERROR_FILE_NOT_FOUND};
  const std::u16string name = WithExeExtension(arguments[0]);
  if (HasFolder(name)) {
    Image image{name};
    image.error = CheckImageFile(name);
    return image;
  }
  for (const std::u16string& folder : {MainModuleFolder(), CurrentDirectory(), SystemFolder(&GetSystemDirectoryW),
                                       SystemFolder(&GetWindowsDirectoryW)}) {
    if (folder.empty()) continue;
    const std::u16string candidate = folder + (folder.back() == u'\\' ? u"" : u"\\") + name;
    if (CheckImageFile(candidate) == ERROR_SUCCESS) return {candidate, ERROR_SUCCESS};
  }
  return {u"", ERROR_FILE_NOT_FOUND};
}

// Logs the refused start with started still false. The error is set last so that nothing done
// while logging can replace it.
BOOL Fail(StartRequest request, DWORD error) {
  detail::RecordStart(std::move(request));
  SetLastError(error);
  return FALSE;
}

}  // namespace

}  // namespace zel::process

using namespace zel::process;

// The checks run in a fixed order (arguments, image file, current directory, registered program)
// and the first failure decides the error. Every outcome is logged once, through Fail or after the
// thread has started, and processInformation is written only on success.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                    STARTUPINFOW* startupInfo, PROCESS_INFORMATION* processInformation) {
  StartRequest request;
  if (applicationName) request.applicationName = applicationName;
  const size_t commandChars = commandLine ? zel::text::WideLength(commandLine) : 0;
  if (commandLine && commandChars <= MAX_COMMAND_LINE_CHARS) request.commandLine.assign(commandLine, commandChars);
  request.inheritHandles = inheritHandles != FALSE;
  request.creationFlags = creationFlags;
  request.environmentGiven = environment != nullptr;
  if (currentDirectory) request.currentDirectory = currentDirectory;
  if (startupInfo == nullptr || processInformation == nullptr || commandChars > MAX_COMMAND_LINE_CHARS ||
      (applicationName == nullptr && commandLine == nullptr))
    return Fail(std::move(request), ERROR_INVALID_PARAMETER);

  const Image image = FindImage(applicationName, request.commandLine);
  request.imagePath = image.path;
  if (image.error != ERROR_SUCCESS) return Fail(std::move(request), image.error);
  if (currentDirectory && !PathIsDirectoryW(currentDirectory)) return Fail(std::move(request), ERROR_DIRECTORY);
  auto main = zel::process::detail::FindProgram(image.path);
  if (!main) return Fail(std::move(request), ERROR_BAD_EXE_FORMAT);

  const size_t slash = image.path.find_last_of(u"\\/");
  auto process = std::make_shared<zel::process::detail::Process>(
      zel::process::detail::NewProcessId(),
      slash == std::u16string::npos ? image.path : image.path.substr(slash + 1), false);
  // Manual reset and initially unset: once TerminateProcess sets it, it stays set, so the program
  // can poll it or wait on it repeatedly.
  const HANDLE terminateEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  process->SetTerminateEvent(terminateEvent);
  auto* launch = new Launch{process, std::move(*main), {}};
  launch->run.imagePath = image.path;
  launch->run.commandLine = request.commandLine;
  launch->run.arguments = SplitCommandLine(request.commandLine);
  launch->run.currentDirectory = currentDirectory ? std::u16string(currentDirectory) : CurrentDirectory();
  launch->run.processId = process->Id();
  launch->run.terminateEvent = terminateEvent;

  // Listed before the thread exists, because a short program may end and call RemoveRunning before
  // CreateThread returns; adding it afterwards would leave an ended process in the list.
  zel::process::detail::AddRunning(process);
  DWORD threadId = 0;
  // A successful start hands launch to the thread, which may have deleted it by the time this
  // returns, so the success path below must not touch it.
  const HANDLE thread = CreateThread(nullptr, 0, &RunProgram, launch, creationFlags & CREATE_SUSPENDED, &threadId);
  if (thread == nullptr) {
    // Saved before the clean-up, which may change the last error. The event is closed by the
    // Process destructor when the last reference goes.
    const DWORD error = GetLastError();
    zel::process::detail::RemoveRunning(process->Id());
    delete launch;
    return Fail(std::move(request), error);
  }
  request.started = true;
  zel::process::detail::RecordStart(std::move(request));
  processInformation->hProcess = zel::kernel::InsertHandle(process);
  processInformation->hThread = thread;
  processInformation->dwProcessId = process->Id();
  processInformation->dwThreadId = threadId;
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
  auto process = zel::process::detail::ProcessOfHandle(handle);
  if (!process || !exitCode) {
    SetLastError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = process->ExitCode();
  return TRUE;
}

DWORD GetProcessId(HANDLE handle) {
  auto process = zel::process::detail::ProcessOfHandle(handle);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return process->Id();
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  auto process = zel::process::detail::FindRunning(processId);
  if (!process) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return zel::kernel::InsertHandle(process);
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode) {
  auto process = zel::process::detail::ProcessOfHandle(handle);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // End settles a race with the program's own finish or with another call: only the caller whose
  // exit code was kept goes on, the others get ERROR_ACCESS_DENIED.
  if (process->IsSelf() || !process->End(exitCode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  zel::process::detail::RemoveRunning(process->Id());
  // The program's thread is not stopped, only told, and runs on until the program returns. If it
  // has already closed the event, this does nothing.
  process->SignalTerminate();
  return TRUE;
}
