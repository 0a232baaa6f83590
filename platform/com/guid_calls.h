// Making class ids and reading them from text: CoCreateGuid (from the system's random source,
// or the next of a scripted list in tests) and CLSIDFromString.
#pragma once

#include <optional>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/com/com_objects.h"

inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);

// S_OK with a new random (version 4) GUID; E_INVALIDARG for NULL; a scripted failure as set.
HRESULT CoCreateGuid(GUID* pguid);
// Exactly "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in hex of either case: S_OK. Anything else
// (no braces, a short or long text, a stray character) is CO_E_CLASSSTRING and *pclsid is
// zeroed; E_INVALIDARG for NULL arguments.
HRESULT CLSIDFromString(LPCWSTR lpsz, CLSID* pclsid);

namespace zel::com {

// Test support: CoCreateGuid hands out these in order before making random ones again.
void ScriptNextGuids(std::vector<GUID> guids);
// CoCreateGuid fails with hr (no GUID made) while set; nullopt makes it work again.
void ScriptGuidFailure(std::optional<HRESULT> hr);

}  // namespace zel::com
