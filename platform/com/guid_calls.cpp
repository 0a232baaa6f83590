// GUIDs: random ones for new class ids, and the braced text form read back.
#include "platform/com/guid_calls.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <random>

#include "platform/base/win_error.h"

namespace zel::com {
namespace {

struct GuidScript {
  std::mutex lock;
  std::deque<GUID> next;
  std::optional<HRESULT> failure;
  std::random_device source;
};

GuidScript& Script() {
  static GuidScript* script = new GuidScript;
  return *script;
}

int HexValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// count hex digits at text[at...] into *value; false on any other character.
bool ReadHex(LPCWSTR text, size_t at, size_t count, std::uint64_t* value) {
  std::uint64_t v = 0;
  for (size_t i = 0; i < count; ++i) {
    const int digit = HexValue(text[at + i]);
    if (digit < 0) return false;
    v = (v << 4) | static_cast<unsigned>(digit);
  }
  *value = v;
  return true;
}

constexpr size_t kGuidTextChars = 38;

bool ParseGuid(LPCWSTR text, GUID* out) {
  for (size_t i = 0; i < kGuidTextChars; ++i)
    if (text[i] == 0) return false;
  if (text[kGuidTextChars] != 0 || text[0] != u'{' || text[37] != u'}') return false;
  if (text[9] != u'-' || text[14] != u'-' || text[19] != u'-' || text[24] != u'-') return false;
  std::uint64_t v = 0;
  GUID g{};
  if (!ReadHex(text, 1, 8, &v)) return false;
  g.Data1 = static_cast<DWORD>(v);
  if (!ReadHex(text, 10, 4, &v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!ReadHex(text, 15, 4, &v)) return false;
  g.Data3 = static_cast<WORD>(v);
  constexpr size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (size_t i = 0; i < 8; ++i) {
    if (!ReadHex(text, kByteAt[i], 2, &v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  *out = g;
  return true;
}

}  // namespace

void ScriptNextGuids(std::vector<GUID> guids) {
  auto& s = Script();
  std::lock_guard<std::mutex> hold(s.lock);
  s.next.assign(guids.begin(), guids.end());
}

void ScriptGuidFailure(std::optional<HRESULT> hr) {
  auto& s = Script();
  std::lock_guard<std::mutex> hold(s.lock);
  s.failure = hr;
}

}  // namespace zel::com

HRESULT CoCreateGuid(GUID* pguid) {
  if (pguid == nullptr) return E_INVALIDARG;
  auto& s = zel::com::Script();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.failure) return *s.failure;
  if (!s.next.empty()) {
    *pguid = s.next.front();
    s.next.pop_front();
    return S_OK;
  }
  BYTE bytes[sizeof(GUID)];
  for (size_t i = 0; i < sizeof bytes; i += 4) {
    const unsigned value = s.source();
    std::memcpy(bytes + i, &value, 4);
  }
  std::memcpy(pguid, bytes, sizeof(GUID));
  pguid->Data3 = static_cast<WORD>((pguid->Data3 & 0x0FFF) | 0x4000);  // version 4
  pguid->Data4[0] = static_cast<BYTE>((pguid->Data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
  return S_OK;
}

HRESULT CLSIDFromString(LPCWSTR lpsz, CLSID* pclsid) {
  if (lpsz == nullptr || pclsid == nullptr) return E_INVALIDARG;
  if (!zel::com::ParseGuid(lpsz, pclsid)) {
    *pclsid = CLSID{};
    return CO_E_CLASSSTRING;
  }
  return S_OK;
}
