// The environment table: seeded from the host's environ on first use, looked up by upper-cased
// name, mirrored to the host on every change.
#include "platform/process/environment.h"

#include <stdlib.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/win_error.h"
#include "platform/file/known_folders.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

// Serves environment reads from a private table keyed by upper-cased name; the host's environ is
// read once, to fill it. Reads go through Lookup, which falls back to the Windows folder for two
// names, and writes change the table and the host under one lock. A change made directly to the
// host after the first use is not seen here.
extern char** environ;

namespace zel::process {

namespace {

struct Variable {
  std::u16string name;  // as it was set
  std::u16string value;
};

struct Environment {
  std::mutex lock;
  std::map<std::u16string, Variable> variables;  // by upper-cased name
};

Environment& TheEnvironment() {
  static auto* environment = [] {
    auto* e = new Environment;  // outlives static destructors of callers
    for (char** entry = environ; entry && *entry; ++entry) {
      const std::string text(*entry);
      const size_t equals = text.find('=');
      // The first = splits the entry, so A=b=c gives the name A and the value b=c. Entries with no
      // = or with nothing before it are left out.
      if (equals == std::string::npos || equals == 0) continue;
      const std::u16string name = text::Utf8ToUtf16(text.substr(0, equals));
      e->variables[text::Upcase(name)] = {name, text::Utf8ToUtf16(text.substr(equals + 1))};
    }
    return e;
  }();
  return *environment;
}

std::optional<std::u16string> WindowsFolder() {
  WCHAR path[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  return std::u16string(path, n);
}

std::optional<std::u16string> Lookup(const std::u16string& name) {
  const std::u16string key = text::Upcase(name);
  {
    auto& e = TheEnvironment();
    std::lock_guard<std::mutex> g(e.lock);
    auto it = e.variables.find(key);
    if (it != e.variables.end()) return it->second.value;
  }
  // Reached only when the table has no entry, so removing either name brings the Windows folder
  // back instead of leaving it unset.
  if (key == u"SYSTEMROOT" || key == u"WINDIR") return WindowsFolder();
  return std::nullopt;
}

bool IsValidName(LPCWSTR name) {
  return name != nullptr && name[0] != 0 && std::u16string_view(name).find(u'=') == std::u16string_view::npos;
}

}  // namespace

}  // namespace zel::process

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  const auto value = name ? zel::process::Lookup(name) : std::nullopt;
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // A value of 5 characters needs size 6 for its NUL: with size 5 the result is 6 and the buffer
  // stays untouched.
  if (buffer == nullptr || value->size() >= size) return static_cast<DWORD>(value->size() + 1);
  std::memcpy(buffer, value->data(), value->size() * sizeof(WCHAR));
  buffer[value->size()] = 0;
  // An empty value also returns 0, so the cleared error is what tells it from an unset name.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(value->size());
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  if (!zel::process::IsValidName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string wideName(name);
  auto& e = zel::process::TheEnvironment();
  std::lock_guard<std::mutex> g(e.lock);
  const std::u16string key = zel::text::Upcase(wideName);
  auto it = e.variables.find(key);
  if (it != e.variables.end()) {
    // Host names are case-sensitive: setting PATH over an earlier Path must first remove the old
    // spelling, or the host would keep both.
    unsetenv(zel::text::Utf16ToUtf8(it->second.name).c_str());
    e.variables.erase(it);
  }
  if (value != nullptr) {
    e.variables[key] = {wideName, value};
    setenv(zel::text::Utf16ToUtf8(wideName).c_str(), zel::text::Utf16ToUtf8(value).c_str(), 1);
  }
  return TRUE;
}
