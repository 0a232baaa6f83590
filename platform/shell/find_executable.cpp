// FindExecutableW over the file calls and the file classes of the registry.
#include "platform/shell/find_executable.h"

#include <string>
#include <string_view>

#include "platform/file/file_attributes.h"
#include "platform/file/file_types.h"
#include "platform/file/path_string.h"
#include "platform/shell/file_class.h"
#include "platform/shell/shell_execute.h"
#include "platform/text/case_fold.h"

using zel::shell::FileClassText;

namespace {

// Finds the program for a file in stages: the name is combined with the directory and must exist,
// then its extension leads through the registry to a class and on to that class's open command.
// The command is cut down to its program part, which is copied out only once its length is known
// to fit.
constexpr INT_PTR kOutOfMemory = 8;  // SE_ERR_OOM
constexpr std::u16string_view kProgramExtensions[] = {u".exe", u".com"};

HINSTANCE Answer(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

std::u16string ProgramOfCommand(std::u16string_view command) {
  while (!command.empty() && command.front() == u' ') command.remove_prefix(1);
  // A quoted path may hold spaces: "C:\a b\x.exe" "%1" gives C:\a b\x.exe, while notepad.exe %1
  // gives notepad.exe. Without a closing quote or space, find returns npos and substr takes the
  // rest.
  if (!command.empty() && command.front() == u'"') {
    command.remove_prefix(1);
    return std::u16string(command.substr(0, command.find(u'"')));
  }
  return std::u16string(command.substr(0, command.find(u' ')));
}

}  // namespace

HINSTANCE FindExecutableW(LPCWSTR file, LPCWSTR directory, LPWSTR result) {
  // Emptied before the checks, so each failure below leaves an empty string.
  if (result != nullptr) result[0] = 0;
  if (file == nullptr || result == nullptr || *file == 0) return Answer(SE_ERR_FNF);
  WCHAR path[MAX_PATH];
  if (PathCombineW(path, directory != nullptr && *directory != 0 ? directory : nullptr, file) == nullptr)
    return Answer(kOutOfMemory);
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return Answer(SE_ERR_FNF);
  const std::u16string extension = PathFindExtensionW(path);
  if (extension.empty()) return Answer(SE_ERR_NOASSOC);
  std::u16string program;
  for (const std::u16string_view programExtension : kProgramExtensions)
    if (zel::text::EqualsNoCase(extension, programExtension)) program = path;
  if (program.empty()) program = ProgramOfCommand(FileClassText(FileClassText(extension) + u"\\shell\\open\\command"));
  if (program.empty()) return Answer(SE_ERR_NOASSOC);
  // The terminator needs a slot too, so at most MAX_PATH - 1 characters pass.
  if (program.size() >= MAX_PATH) return Answer(kOutOfMemory);
  program.copy(result, program.size());
  result[program.size()] = 0;
  return Answer(FIND_EXECUTABLE_FOUND);
}
