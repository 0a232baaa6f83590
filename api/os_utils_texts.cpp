// orvOSUtils' texts: resource strings, the control panel's menu texts, strings formatted with
// the caller's texts, and the installation paths.
#include <algorithm>
#include <vector>

#include "api/menu_template.h"
#include "config/install_settings.h"
#include "core/package_library_path.h"
#include "orvapiM/zel_os_utils.h"
#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"

namespace orvapiM {
namespace {

constexpr int kBtrezStringChars = 1024;
constexpr size_t kFormattedChars = 1023;
constexpr UINT kControlPanelMenu = 2140;
constexpr WORD kMenuResourceType = 4;
constexpr size_t kMenuTextChars = 260;

std::u16string ResourceString(HMODULE module, std::uint32_t id) {
  if (module == nullptr) return {};
  std::vector<WCHAR> buffer(kBtrezStringChars, 0);
  const int n = LoadStringW(module, id, buffer.data(), kBtrezStringChars);
  return n > 0 ? std::u16string(buffer.data(), static_cast<size_t>(n)) : std::u16string();
}

// The resource text is the package's, but it only ever fills in strings: its "%s" (and "%ls",
// "%ws") take the texts in order and "%%" is a percent sign; every other directive stays as
// written, so a text with numeric or other directives can never read arguments it was not given.
std::u16string FillStrings(const std::u16string& format, const std::vector<const std::u16string*>& texts) {
  std::u16string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size() && out.size() < kFormattedChars; ++i) {
    if (format[i] != u'%') {
      out.push_back(format[i]);
      continue;
    }
    const std::u16string_view rest = std::u16string_view(format).substr(i + 1);
    size_t length = 0;
    if (rest.starts_with(u"%")) {
      out.push_back(u'%');
      i += 1;
      continue;
    }
    if (rest.starts_with(u"s")) length = 1;
    else if (rest.starts_with(u"ls") || rest.starts_with(u"ws")) length = 2;
    if (length == 0 || next >= texts.size()) {
      out.push_back(u'%');
      continue;
    }
    out += *texts[next++];
    i += length;
  }
  if (out.size() > kFormattedChars) out.resize(kFormattedChars);
  return out;
}

}  // namespace

std::u16string orvOSUtils::GetStringFromBtrez(std::uint32_t id) { return ResourceString(m_hbtrez, id); }

std::u16string orvOSUtils::GetStringFromNetCenter(std::uint32_t id) {
  const HMODULE module = LoadLibraryExW(u"netcenter.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return {};
  std::u16string text = ResourceString(module, id);
  FreeLibrary(module);
  return text;
}

std::u16string orvOSUtils::GetResourceStringFrombthProps(std::int32_t resourceIndex) {
  if (m_hbthProps == nullptr) return {};
  const HRSRC found =
      FindResourceW(m_hbthProps, MAKEINTRESOURCEW(kControlPanelMenu), MAKEINTRESOURCEW(kMenuResourceType));
  const HGLOBAL loaded = found != nullptr ? LoadResource(m_hbthProps, found) : nullptr;
  const auto* bytes = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (bytes == nullptr) return {};
  auto item = FirstPopupItemText({bytes, SizeofResource(m_hbthProps, found)}, static_cast<WORD>(resourceIndex));
  if (!item) return {};
  std::u16string text = std::move(*item);
  if (text.size() > kMenuTextChars - 1) text.resize(kMenuTextChars - 1);
  std::erase(text, u'&');
  return text;
}

std::u16string orvOSUtils::FormatBtrezString(std::uint32_t id, const std::u16string& str) {
  return FillStrings(GetStringFromBtrez(id), {&str});
}

std::u16string orvOSUtils::FormatBtrezString(std::uint32_t id, const std::u16string& str1, const std::u16string& str2) {
  return FillStrings(GetStringFromBtrez(id), {&str1, &str2});
}

std::u16string orvOSUtils::GetZelInstallDir() {
  CBTInstallCfg install;
  if (install.Read() != ERROR_SUCCESS) return {};
  return std::u16string(install.m_szInstallDir,
                        std::find(install.m_szInstallDir, install.m_szInstallDir + INSTALL_TEXT_CHARS - 1, u'\0'));
}

std::u16string orvOSUtils::GetBtRezFullPath() { return FindResourceLibrary().path; }

}  // namespace orvapiM
