// The default phone book: entries by name (without regard to case), in creation order, each
// with its properties and stored credentials.
#include "platform/ras/ras_phonebook.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/text/wide_string.h"

namespace {

struct Entry {
  std::u16string name;
  zel::ras::StoredEntry stored;
};

struct PhoneBook {
  std::mutex lock;
  std::vector<Entry> entries;
};

PhoneBook& Book() {
  static PhoneBook book;
  return book;
}

// Under the book's lock.
Entry* Find(PhoneBook& book, const char16_t* name) {
  if (name == nullptr) return nullptr;
  auto it = std::find_if(book.entries.begin(), book.entries.end(),
                         [&](const Entry& e) { return _wcsicmp(e.name.c_str(), name) == 0; });
  return it == book.entries.end() ? nullptr : &*it;
}

bool ValidSize(DWORD size) { return size == kRasEntryShortSize || size == kRasEntryLongSize; }

size_t NameLength(LPCWSTR name) {
  size_t n = 0;
  while (name[n] != u'\0' && n <= RAS_MaxEntryName) ++n;
  return n;
}

void CopyField(WCHAR* to, size_t chars, const WCHAR* from) { lstrcpynW(to, from, static_cast<int>(chars)); }

}  // namespace

namespace zel::ras {

bool HasControlCharacter(const char16_t* text, size_t maxChars) {
  for (size_t i = 0; i < maxChars && text[i] != u'\0'; ++i)
    if (text[i] < 0x20 || text[i] == 0x7F) return true;
  return false;
}

bool FindEntry(const std::u16string& name, StoredEntry* out) {
  PhoneBook& book = Book();
  std::lock_guard<std::mutex> hold(book.lock);
  const Entry* e = Find(book, name.c_str());
  if (e == nullptr) return false;
  *out = e->stored;
  return true;
}

void ResetPhoneBook() {
  PhoneBook& book = Book();
  std::lock_guard<std::mutex> hold(book.lock);
  book.entries.clear();
}

}  // namespace zel::ras

DWORD RasGetEntryPropertiesW(LPCWSTR, LPCWSTR lpszEntry, RASENTRYW* lpRasEntry, LPDWORD lpdwEntryInfoSize,
                             LPBYTE, LPDWORD lpdwDeviceInfoSize) {
  if (lpdwEntryInfoSize == nullptr) return ERROR_INVALID_PARAMETER;
  if (lpRasEntry != nullptr && !ValidSize(lpRasEntry->dwSize)) return ERROR_INVALID_SIZE;
  if (lpRasEntry == nullptr || *lpdwEntryInfoSize < kRasEntryLongSize) {
    *lpdwEntryInfoSize = kRasEntryLongSize;
    return ERROR_BUFFER_TOO_SMALL;
  }
  PhoneBook& book = Book();
  std::lock_guard<std::mutex> hold(book.lock);
  const Entry* e = Find(book, lpszEntry);
  if (e == nullptr) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  const DWORD size = lpRasEntry->dwSize;
  std::memcpy(lpRasEntry, &e->stored.entry, size);
  lpRasEntry->dwSize = size;
  *lpdwEntryInfoSize = size;
  if (lpdwDeviceInfoSize != nullptr) *lpdwDeviceInfoSize = 0;
  return ERROR_SUCCESS;
}

DWORD RasSetEntryPropertiesW(LPCWSTR, LPCWSTR lpszEntry, const RASENTRYW* lpRasEntry, DWORD dwEntryInfoSize, LPBYTE,
                             DWORD) {
  if (lpszEntry == nullptr || lpRasEntry == nullptr) return ERROR_INVALID_PARAMETER;
  if (!ValidSize(lpRasEntry->dwSize) || dwEntryInfoSize < lpRasEntry->dwSize) return ERROR_INVALID_SIZE;
  const size_t nameLength = NameLength(lpszEntry);
  if (nameLength == 0 || nameLength > RAS_MaxEntryName) return ERROR_INVALID_NAME;
  RASENTRYW entry{};
  std::memcpy(&entry, lpRasEntry, lpRasEntry->dwSize);
  entry.dwSize = kRasEntryLongSize;
  if (zel::ras::HasControlCharacter(entry.szLocalPhoneNumber, std::size(entry.szLocalPhoneNumber)) ||
      zel::ras::HasControlCharacter(entry.szDeviceType, std::size(entry.szDeviceType)) ||
      zel::ras::HasControlCharacter(entry.szDeviceName, std::size(entry.szDeviceName)))
    return ERROR_INVALID_PARAMETER;
  // Every text field ends inside its array, whatever the caller left there.
  entry.szLocalPhoneNumber[RAS_MaxPhoneNumber] = u'\0';
  entry.szDeviceType[RAS_MaxDeviceType] = u'\0';
  entry.szDeviceName[RAS_MaxDeviceName] = u'\0';
  PhoneBook& book = Book();
  std::lock_guard<std::mutex> hold(book.lock);
  if (Entry* e = Find(book, lpszEntry)) {
    e->stored.entry = entry;
  } else {
    book.entries.push_back({std::u16string(lpszEntry, nameLength), {entry, {}}});
  }
  return ERROR_SUCCESS;
}

DWORD RasEnumEntriesW(LPCWSTR, LPCWSTR, RASENTRYNAMEW* lprasentryname, LPDWORD lpcb, LPDWORD lpcEntries) {
  if (lpcb == nullptr || lpcEntries == nullptr) return ERROR_INVALID_PARAMETER;
  if (lprasentryname != nullptr && lprasentryname->dwSize != sizeof(RASENTRYNAMEW)) return ERROR_INVALID_SIZE;
  PhoneBook& book = Book();
  std::lock_guard<std::mutex> hold(book.lock);
  const DWORD needed = static_cast<DWORD>(book.entries.size() * sizeof(RASENTRYNAMEW));
  *lpcEntries = static_cast<DWORD>(book.entries.size());
  if (needed > 0 && (lprasentryname == nullptr || *lpcb < needed)) {
    *lpcb = needed;
    return ERROR_BUFFER_TOO_SMALL;
  }
  for (size_t i = 0; i < book.entries.size(); ++i) {
    RASENTRYNAMEW& out = lprasentryname[i];
    out = RASENTRYNAMEW{};
    out.dwSize = sizeof(RASENTRYNAMEW);
    CopyField(out.szEntryName, std::size(out.szEntryName), book.entries[i].name.c_str());
  }
  *lpcb = needed;
  return ERROR_SUCCESS;
}

DWORD RasGetCredentialsW(LPCWSTR, LPCWSTR lpszEntry, RASCREDENTIALSW* lpCredentials) {
  if (lpCredentials == nullptr) return ERROR_INVALID_PARAMETER;
  if (lpCredentials->dwSize != sizeof(RASCREDENTIALSW)) return ERROR_INVALID_SIZE;
  PhoneBook& book = Book();
  std::lock_guard<std::mutex> hold(book.lock);
  const Entry* e = Find(book, lpszEntry);
  if (e == nullptr) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  const RASCREDENTIALSW& stored = e->stored.credentials;
  const DWORD asked = lpCredentials->dwMask;
  *lpCredentials = RASCREDENTIALSW{};
  lpCredentials->dwSize = sizeof(RASCREDENTIALSW);
  lpCredentials->dwMask = asked & stored.dwMask;
  if (lpCredentials->dwMask & RASCM_UserName) CopyField(lpCredentials->szUserName, UNLEN + 1, stored.szUserName);
  if (lpCredentials->dwMask & RASCM_Password) CopyField(lpCredentials->szPassword, PWLEN + 1, stored.szPassword);
  if (lpCredentials->dwMask & RASCM_Domain) CopyField(lpCredentials->szDomain, DNLEN + 1, stored.szDomain);
  return ERROR_SUCCESS;
}

DWORD RasSetCredentialsW(LPCWSTR, LPCWSTR lpszEntry, const RASCREDENTIALSW* lpCredentials, BOOL fClearCredentials) {
  if (lpCredentials == nullptr) return ERROR_INVALID_PARAMETER;
  if (lpCredentials->dwSize != sizeof(RASCREDENTIALSW)) return ERROR_INVALID_SIZE;
  PhoneBook& book = Book();
  std::lock_guard<std::mutex> hold(book.lock);
  Entry* e = Find(book, lpszEntry);
  if (e == nullptr) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  RASCREDENTIALSW& stored = e->stored.credentials;
  stored.dwSize = sizeof(RASCREDENTIALSW);
  const DWORD mask = lpCredentials->dwMask;
  const auto set = [&](DWORD bit, WCHAR* field, size_t chars, const WCHAR* value) {
    if ((mask & bit) == 0) return;
    if (fClearCredentials) {
      std::fill(field, field + chars, u'\0');
      stored.dwMask &= ~bit;
    } else {
      CopyField(field, chars, value);
      stored.dwMask |= bit;
    }
  };
  set(RASCM_UserName, stored.szUserName, UNLEN + 1, lpCredentials->szUserName);
  set(RASCM_Password, stored.szPassword, PWLEN + 1, lpCredentials->szPassword);
  set(RASCM_Domain, stored.szDomain, DNLEN + 1, lpCredentials->szDomain);
  return ERROR_SUCCESS;
}

DWORD RasGetEntryDialParamsW(LPCWSTR, RASDIALPARAMSW* lprasdialparams, BOOL* lpfPassword) {
  if (lprasdialparams == nullptr || lpfPassword == nullptr) return ERROR_INVALID_PARAMETER;
  if (lprasdialparams->dwSize != sizeof(RASDIALPARAMSW)) return ERROR_INVALID_SIZE;
  PhoneBook& book = Book();
  std::lock_guard<std::mutex> hold(book.lock);
  const Entry* e = Find(book, lprasdialparams->szEntryName);
  if (e == nullptr) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  const RASCREDENTIALSW& c = e->stored.credentials;
  CopyField(lprasdialparams->szPhoneNumber, RAS_MaxPhoneNumber + 1, e->stored.entry.szLocalPhoneNumber);
  CopyField(lprasdialparams->szUserName, UNLEN + 1, (c.dwMask & RASCM_UserName) ? c.szUserName : u"");
  CopyField(lprasdialparams->szPassword, PWLEN + 1, (c.dwMask & RASCM_Password) ? c.szPassword : u"");
  CopyField(lprasdialparams->szDomain, DNLEN + 1, (c.dwMask & RASCM_Domain) ? c.szDomain : u"");
  *lpfPassword = (c.dwMask & RASCM_Password) ? TRUE : FALSE;
  return ERROR_SUCCESS;
}
