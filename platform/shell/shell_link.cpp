// Shell links saved as small text files.
#include "platform/shell/shell_link.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/base/win_error.h"
#include "platform/file/path_map.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"

namespace zel::shell {
namespace {
constexpr size_t kInfoTipChars = 1024;

HRESULT Take(LPCWSTR text, size_t limit, std::u16string* out) {
  if (text == nullptr) return E_INVALIDARG;
  std::u16string value;
  for (size_t i = 0; text[i] != 0; ++i) {
    if (i >= limit) return E_INVALIDARG;
    value += text[i];
  }
  *out = std::move(value);
  return S_OK;
}

// One line per value: a value holding a line break would make the file say something else.
std::string Line(const char* name, const std::u16string& value) {
  std::string text = zel::text::Utf16ToUtf8(value);
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return std::string(name) + "=" + text + "\n";
}
}  // namespace

HRESULT ShellLink::SetPath(LPCWSTR path) { return Take(path, MAX_PATH, &m_path); }
HRESULT ShellLink::SetArguments(LPCWSTR arguments) { return Take(arguments, kInfoTipChars, &m_arguments); }
HRESULT ShellLink::SetDescription(LPCWSTR description) { return Take(description, kInfoTipChars, &m_description); }
HRESULT ShellLink::SetWorkingDirectory(LPCWSTR folder) { return Take(folder, MAX_PATH, &m_workingDirectory); }
HRESULT ShellLink::SetIconLocation(LPCWSTR iconPath, int index) {
  const HRESULT hr = Take(iconPath, MAX_PATH, &m_iconPath);
  if (hr == S_OK) m_iconIndex = index;
  return hr;
}

HRESULT ShellLink::Save(LPCWSTR fileName, BOOL) {
  std::u16string name;
  if (Take(fileName, MAX_PATH, &name) != S_OK || name.empty()) return E_INVALIDARG;
  if (m_path.empty()) return E_FAIL;
  while (!name.empty() && (name.back() == u' ' || name.back() == u'.')) name.pop_back();
  std::string host;
  if (zel::file::ToHostPath(name, &host) != ERROR_SUCCESS) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  const std::filesystem::path target(host);
  std::error_code ec;
  if (!std::filesystem::is_directory(target.parent_path(), ec)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  const std::filesystem::path temporary = target.string() + ".zeltmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "ZelShellLink\n"
        << Line("Path", m_path) << Line("Arguments", m_arguments) << Line("Description", m_description)
        << Line("IconLocation", m_iconPath + u"," + zel::text::FormatW(u"%d", m_iconIndex))
        << Line("WorkingDirectory", m_workingDirectory);
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temporary, ec);
      return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    }
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  }
  return S_OK;
}

}  // namespace zel::shell
