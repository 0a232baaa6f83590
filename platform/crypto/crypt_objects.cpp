// The handle table of the crypto objects, and provider contexts.
#include "platform/crypto/crypt_objects.h"

#include <map>
#include <string_view>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/text/code_page.h"
#include "platform/text/utf.h"

namespace zel::crypto {
namespace {

// Keeps the process-wide map from handle numbers to crypto objects, and opens and closes provider
// contexts over it. LookupObject hands out a shared_ptr, so an object removed during another call
// lives until that call lets go of it. The table's mutex guards the map alone; what is inside an
// object needs that object's own lock. Both widths of CryptAcquireContext turn the container name
// into UTF-8 and meet in Acquire, which makes verify-only contexts itself and passes the others to
// AcquireContainer.
struct Table {
  std::mutex lock;
  // Handles run 0x10, 0x14, 0x18 and so on, so 0 can stand for no handle.
  ULONG_PTR next = 0x10;
  std::map<ULONG_PTR, std::shared_ptr<CryptObject>> objects;
};

Table& TheTable() {
  static Table* table = new Table;  // outlives static destructors of callers
  return *table;
}

bool KnownProvider(std::string_view name) {
  return name == MS_ENHANCED_PROV_A || name == MS_STRONG_PROV_A || name == MS_DEF_PROV_A;
}

constexpr DWORD kAcquireFlags =
    CRYPT_VERIFYCONTEXT | CRYPT_NEWKEYSET | CRYPT_DELETEKEYSET | CRYPT_MACHINE_KEYSET | CRYPT_SILENT;

BOOL Acquire(HCRYPTPROV* prov, const std::string& container, const char* provider, DWORD provType, DWORD flags) {
  if (prov == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  if (provType != PROV_RSA_FULL) return FailWith(NTE_PROV_TYPE_NOT_DEF);
  if (provider != nullptr && !KnownProvider(provider)) return FailWith(NTE_KEYSET_NOT_DEF);
  if ((flags & ~kAcquireFlags) != 0) return FailWith(NTE_BAD_FLAGS);
  if ((flags & CRYPT_VERIFYCONTEXT) == 0) return AcquireContainer(prov, container, flags);
  if (!container.empty() || (flags & (CRYPT_NEWKEYSET | CRYPT_DELETEKEYSET)) != 0) return FailWith(NTE_BAD_KEYSET);
  *prov = InsertObject(std::make_shared<ProviderContext>());
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

ULONG_PTR InsertObject(std::shared_ptr<CryptObject> object) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  const ULONG_PTR handle = t.next;
  t.next += 4;
  t.objects.emplace(handle, std::move(object));
  return handle;
}

std::shared_ptr<CryptObject> LookupObject(ULONG_PTR handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(handle);
  return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveObject(ULONG_PTR handle) {
  std::shared_ptr<CryptObject> removed;  // destroyed outside the lock
  Table& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(handle);
  if (it == t.objects.end()) return false;
  // Moved out first, so that erase does not run a destructor while the table is locked.
  removed = std::move(it->second);
  t.objects.erase(it);
  return true;
}

BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace zel::crypto

using namespace zel::crypto;

BOOL CryptAcquireContextA(HCRYPTPROV* prov, LPCSTR container, LPCSTR provider, DWORD provType, DWORD flags) {
  // Container names are ANSI text: the same bytes name the same container from both widths.
  const std::string name = container != nullptr ? zel::text::Utf16ToUtf8(zel::text::AnsiToWide(container)) : "";
  return Acquire(prov, name, provider, provType, flags);
}

BOOL CryptAcquireContextW(HCRYPTPROV* prov, LPCWSTR container, LPCWSTR provider, DWORD provType, DWORD flags) {
  const std::string providerName = provider != nullptr ? zel::text::Utf16ToUtf8(provider) : std::string();
  const std::string name = container != nullptr ? zel::text::Utf16ToUtf8(container) : std::string();
  // A NULL provider has to stay NULL: Acquire skips the name check only for a null pointer, and
  // would compare any text with the known names.
  return Acquire(prov, name, provider != nullptr ? providerName.c_str() : nullptr, provType, flags);
}

BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD flags) {
  if (flags != 0) return FailWith(NTE_BAD_FLAGS);
  // Two threads may both pass the lookup, but RemoveObject succeeds for one of them and the other
  // gets NTE_BAD_UID.
  if (!LookupAs<ProviderContext>(prov) || !RemoveObject(prov)) return FailWith(NTE_BAD_UID);
  return TRUE;
}
