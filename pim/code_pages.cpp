// Default code pages of the PIM layer and its narrow/wide conversions.
#include "pim/code_pages.h"

#include <mutex>
#include <optional>

#include "config/general_settings.h"
#include "pim/charset_table.h"
#include "pim/osif_log.h"
#include "pim/osif_text.h"
#include "pim/utf8_codec.h"
#include "platform/registry/registry.h"
#include "platform/text/code_page.h"
#include "platform/text/wide_string.h"

namespace {

// Works out the code pages for reading and writing PIM text and converts between narrow and wide
// strings. The two defaults come from the settings through ResolveDefault and, like the
// Japanese-locale answer, are kept in one cache under one mutex and filled on first use. A later
// change of the settings has no effect until the cache is reset. The conversions take the code
// page as an argument and do not look at the cache.
constexpr UINT kLocaleJapanese = 1041;

// An empty optional means not worked out yet. A null outgoingCharset can also mean that the page
// has no name to give, so it counts only once outgoing is set.
struct CodePageCache {
  std::optional<UINT> incoming;
  std::optional<UINT> outgoing;
  const char* outgoingCharset = nullptr;
  std::optional<bool> shiftJisLocale;
};

// Held while a value is being resolved, so that two threads do not both read the settings. It is
// not recursive: code running under it must not call the cached getters.
std::mutex g_cacheMutex;
CodePageCache g_cache;

// A charset name of the general settings record, in the ANSI code page; empty when absent.
std::string ReadGeneralText(WCHAR (CBTGeneralCfg::*field)[GENERAL_TEXT_CHARS]) {
  CBTGeneralCfg general;
  // A failed read looks like an absent name, so ResolveDefault falls back to its start value.
  if (general.Read() != ERROR_SUCCESS) return {};
  const WCHAR* text = general.*field;
  return zel::text::WideToAnsi(std::u16string_view(text, zel::text::BoundedLength(text, GENERAL_TEXT_CHARS)));
}

UINT ResolveDefault(WCHAR (CBTGeneralCfg::*field)[GENERAL_TEXT_CHARS], UINT start, const char* invalidMessage) {
  const std::string name = ReadGeneralText(field);
  if (name.empty()) return start;
  const UINT fromTable = CharsetToCodePage(name.c_str());
  if (fromTable != 0) return fromTable;
  // NATIVE is not a row of the table, so it gets this far like an unknown name, but without the
  // log entry.
  if (!EqualsNoCase(name.c_str(), "NATIVE")) OSIF_Log(OSIF_LOG_ERROR, invalidMessage, name.c_str());
  return GetNativeCodePage();
}

DWORD ReadAppearanceLanguage() {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Appearance", 0, KEY_READ, &hKey) != ERROR_SUCCESS) return 0;
  DWORD language = 0;
  DWORD type = REG_NONE;
  DWORD size = sizeof(language);
  const LSTATUS rc =
      RegQueryValueExW(hKey, u"schemelangid", nullptr, &type, reinterpret_cast<BYTE*>(&language), &size);
  RegCloseKey(hKey);
  return (rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(language)) ? language : 0;
}

bool IsShiftJisLeadByte(unsigned char b) {
  // Plain ASCII does not pass, as the lowest accepted byte is 0x81; 0x85 to 0x87, 0xA0 and 0xEB
  // upwards fail too.
  return (b >= 0x81 && b <= 0x84) || (b >= 0x88 && b <= 0x9F) || (b >= 0xA1 && b <= 0xEA);
}

}  // namespace

UINT GetNativeCodePage() { return GetACP(); }

UINT GetIncomingDefaultCodePage() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  if (!g_cache.incoming)
    g_cache.incoming = ResolveDefault(&CBTGeneralCfg::m_szDefaultInputCharset, OSIF_CP_WESTERN,
                                      "OSIF:  Registry input CHARSET '%s' not valid, using native codepage");
  return *g_cache.incoming;
}

UINT GetOutgoingDefaultCodePage() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  if (!g_cache.outgoing) {
    g_cache.outgoing = ResolveDefault(&CBTGeneralCfg::m_szDefaultOutputCharset, OSIF_CP_UTF8,
                                      "OSIF:  Registry output CHARSET '%s' not valid, using native codepage");
    // 1252 is left without a name here, although the table would call it US-ASCII.
    g_cache.outgoingCharset = *g_cache.outgoing != OSIF_CP_WESTERN ? CodePageToCharset(*g_cache.outgoing) : nullptr;
  }
  return *g_cache.outgoing;
}

const char* GetOutgoingCHARSET() {
  // Fills the cache before the lock is taken; called under the lock, it would lock the same mutex
  // twice.
  GetOutgoingDefaultCodePage();
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  return g_cache.outgoingCharset;
}

bool IsShiftJisLocale() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  if (!g_cache.shiftJisLocale) {
    // The system locale is Japanese exactly when its ANSI code page is Shift-JIS.
    g_cache.shiftJisLocale = GetACP() == OSIF_CP_SHIFT_JIS || ReadAppearanceLanguage() == kLocaleJapanese;
    if (*g_cache.shiftJisLocale) OSIF_Log(OSIF_LOG_ERROR, "OSIF:  using Shift_Jis Locale:%d", kLocaleJapanese);
  }
  return *g_cache.shiftJisLocale;
}

bool IsItShiftJIS1(const char* text, size_t length) {
  if (text == nullptr || length == 0 || !IsShiftJisLocale()) return false;
  bool leadByte = false;
  for (size_t i = 0; i < length && !leadByte; ++i) leadByte = IsShiftJisLeadByte(static_cast<unsigned char>(text[i]));
  // Without an output buffer the call only checks and counts, and the flag makes an invalid
  // sequence return 0.
  return leadByte && MultiByteToWideChar(OSIF_CP_SHIFT_JIS, MB_ERR_INVALID_CHARS, text, static_cast<int>(length),
                                         nullptr, 0) > 0;
}

WString DecodeNarrowText(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  if (!IsValidCodePage(codePage) && codePage == OSIF_CP_UTF8) {
    WString wide(text.size(), u'\0');  // UTF-8 never takes fewer bytes than UTF-16 units
    wide.resize(static_cast<size_t>(UTF8ToWideChar(text.data(), length, wide.data(), static_cast<int>(wide.size()))));
    return wide;
  }
  const UINT use = IsValidCodePage(codePage) ? codePage : CP_ACP;
  // The first call only measures; the explicit length keeps a terminator out of the count.
  const int needed = MultiByteToWideChar(use, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  WString wide(static_cast<size_t>(needed), u'\0');
  MultiByteToWideChar(use, 0, text.data(), length, wide.data(), needed);
  return wide;
}

std::string EncodeWideText(std::u16string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  if (IsValidCodePage(codePage)) {
    const int needed = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string narrow(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
    return narrow;
  }
  // A UTF-16 unit needs at most three UTF-8 bytes, so this leaves room for the text and its
  // terminator.
  std::string narrow(text.size() * 4 + 1, '\0');
  const int written = WideCharToUTF8(text.data(), length, narrow.data(), static_cast<int>(narrow.size()));
  // The count includes the terminator, which is dropped: 3 written leaves 2 bytes.
  narrow.resize(written > 0 ? static_cast<size_t>(written - 1) : 0);
  return narrow;
}

namespace zel::pim {
void ResetCodePageCacheForTest() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_cache = CodePageCache{};
}
}  // namespace zel::pim
