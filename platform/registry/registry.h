// The Win32 registry calls the system makes, with their constants, over one SQLite database.
// Results are Win32 error codes (LSTATUS); no call throws.
#pragma once

#include "platform/base/win_error.h"
#include "platform/base/win_types.h"

using LSTATUS = LONG;

// The registry database is another program's file (or of a version this one cannot read).
inline constexpr DWORD ERROR_NOT_REGISTRY_FILE = 1017;
using REGSAM = ACCESS_MASK;

// Predefined keys: fixed values no kernel handle can take (those are small multiples of 4).
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
// These are const and not constexpr because reinterpret_cast is not allowed in a constant
// expression; they cannot serve as case labels.
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u));

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
// Same number as REG_DWORD, so a switch may list only one of the two names.
// REG_QWORD_LITTLE_ENDIAN repeats REG_QWORD in the same way.
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;
inline constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// Access rights (the standard ones, DELETE and the GENERIC_ forms, are in win_types.h).
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
// Both view bits lie outside KEY_ALL_ACCESS, so asking for full access does not select a view.
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
// READ_CONTROL (0x20000) plus query value (0x1), enumerate subkeys (0x8) and notify (0x10).
inline constexpr REGSAM KEY_READ = 0x20019;
// Equal to KEY_READ, so the two cannot be told apart in a stored or recorded mask.
inline constexpr REGSAM KEY_EXECUTE = 0x20019;
// READ_CONTROL (0x20000) plus set value (0x2) and create subkey (0x4). It holds no read right, so
// a caller that also queries values needs KEY_READ as well.
inline constexpr REGSAM KEY_WRITE = 0x20006;
// The four standard rights (0xF0000) plus the six key rights from 0x1 to 0x20, which add up to
// 0x3F.
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// RegCreateKeyEx options and dispositions.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
// Zero is the absence of REG_OPTION_VOLATILE and cannot be tested with a bitwise and.
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_OPTION_CREATE_LINK = 2;
inline constexpr DWORD REG_OPTION_BACKUP_RESTORE = 4;
// RegOpenKeyExW accepts this bit and opens the key as usual, while RegCreateKeyExW answers
// ERROR_NOT_SUPPORTED for it.
inline constexpr DWORD REG_OPTION_OPEN_LINK = 8;
// The two dispositions are plain values and not flags. They are stored through lpdwDisposition
// only when the call succeeds.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// RegNotifyChangeKeyValue filters.
inline constexpr DWORD REG_NOTIFY_CHANGE_NAME = 0x1;
inline constexpr DWORD REG_NOTIFY_CHANGE_ATTRIBUTES = 0x2;
inline constexpr DWORD REG_NOTIFY_CHANGE_LAST_SET = 0x4;
inline constexpr DWORD REG_NOTIFY_CHANGE_SECURITY = 0x8;
inline constexpr DWORD REG_NOTIFY_THREAD_AGNOSTIC = 0x10000000;

// RegGetValue flags.
inline constexpr DWORD RRF_RT_REG_NONE = 0x00000001;
// From REG_NONE to REG_DWORD the flag is 1 shifted left by the type number: REG_SZ is 1 and gives
// 0x2. The pattern stops there, as REG_MULTI_SZ (7) has 0x20 and REG_QWORD (11) has 0x40, so a
// flag must not be computed from a type.
inline constexpr DWORD RRF_RT_REG_SZ = 0x00000002;
inline constexpr DWORD RRF_RT_REG_EXPAND_SZ = 0x00000004;
inline constexpr DWORD RRF_RT_REG_BINARY = 0x00000008;
inline constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
inline constexpr DWORD RRF_RT_REG_MULTI_SZ = 0x00000020;
inline constexpr DWORD RRF_RT_REG_QWORD = 0x00000040;
// 0x18: admits raw binary data beside the number type. RRF_RT_QWORD does the same and comes to
// 0x48.
inline constexpr DWORD RRF_RT_DWORD = RRF_RT_REG_BINARY | RRF_RT_REG_DWORD;
inline constexpr DWORD RRF_RT_QWORD = RRF_RT_REG_BINARY | RRF_RT_REG_QWORD;
// Covers the whole low half, including bits with no named type. The flags that are not about types
// start above it, at 0x00010000.
inline constexpr DWORD RRF_RT_ANY = 0x0000FFFF;
inline constexpr DWORD RRF_SUBKEY_WOW6464KEY = 0x00010000;
inline constexpr DWORD RRF_SUBKEY_WOW6432KEY = 0x00020000;
inline constexpr DWORD RRF_NOEXPAND = 0x10000000;
inline constexpr DWORD RRF_ZEROONFAILURE = 0x20000000;

// Limits: a key name (one path component) and the data of one value.
inline constexpr DWORD REG_MAX_KEY_NAME_CHARS = 255;
// Counted in characters, unlike the data limit below. Names read back from the database are held
// to it too, and a row that breaks it is reported as corrupt.
inline constexpr DWORD REG_MAX_VALUE_NAME_CHARS = 16383;
// 1,048,576 bytes, and a value of exactly that size is still allowed. Lowering it would make
// larger values already stored read back as ERROR_REGISTRY_CORRUPT.
inline constexpr DWORD REG_MAX_DATA_BYTES = 1024 * 1024;

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition);
LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
LSTATUS RegCloseKey(HKEY hKey);
// As the plain forms, with the key bound to the transaction (transaction.h): every change made
// through it, or through keys opened below it, is kept or dropped with the transaction.
// pExtendedParemeter must be null.
LSTATUS RegCreateKeyTransactedW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                                REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                LPDWORD lpdwDisposition, HANDLE hTransaction, PVOID pExtendedParemeter);
LSTATUS RegOpenKeyTransactedW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult,
                              HANDLE hTransaction, PVOID pExtendedParemeter);

// lpData null with lpcbData set returns just the size. With both set, *lpcbData is the capacity on
// entry and the value's size on return, also for ERROR_MORE_DATA.
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
// cbData counts bytes, and the data is stored as given: no terminator is added to strings and the
// type is not checked against the size.
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);
LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                     LPDWORD pcbData);
// Removing a value that does not exist is an error, and the key is then not marked as changed.
LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LSTATUS RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName);
LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime);

// One-shot: the event is signalled once for the next matching change, then the watch is gone.
// Only the asynchronous form exists here (fAsynchronous FALSE answers ERROR_NOT_SUPPORTED).
LSTATUS RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent,
                                BOOL fAsynchronous);
LSTATUS RegFlushKey(HKEY hKey);

// Shell helpers: open (or create) the subkey, then read, write or delete.
LSTATUS SHGetValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue, LPDWORD pdwType, void* pvData,
                    LPDWORD pcbData);
LSTATUS SHSetValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue, DWORD dwType, LPCVOID pvData, DWORD cbData);
LSTATUS SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey);

// Narrow forms: names and string data go through the ANSI code page.
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition);
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);
LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                      LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
