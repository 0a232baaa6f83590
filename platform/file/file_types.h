// Constants and records of the file calls: access and share modes, dispositions, attributes,
// flags, seek origins and the attribute record.
#pragma once

#include "platform/base/win_types.h"

// Defines the numbers and records that programs exchange with the file calls, with the values and
// layouts of the Win32 interface, so none may change. Access rights, share modes, attributes and
// flags are bits to combine, while dispositions and seek origins are plain numbers to compare. The
// size asserts stop the build if a record's size changes.
inline constexpr DWORD FILE_READ_DATA = 0x0001;
// The same bit as FILE_READ_DATA; whether the handle is a file or a folder decides which is meant.
inline constexpr DWORD FILE_LIST_DIRECTORY = 0x0001;
inline constexpr DWORD FILE_WRITE_DATA = 0x0002;
inline constexpr DWORD FILE_APPEND_DATA = 0x0004;
inline constexpr DWORD FILE_READ_ATTRIBUTES = 0x0080;
inline constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x0100;

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

// Compare these for equality. CREATE_NEW | CREATE_ALWAYS is 3, which is OPEN_EXISTING.
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x00000040;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
inline constexpr DWORD FILE_ATTRIBUTE_OFFLINE = 0x00001000;
inline constexpr DWORD FILE_ATTRIBUTE_NOT_CONTENT_INDEXED = 0x00002000;
// Compare with this before testing single bits, since every attribute bit is set in it.
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Flags share one CreateFile parameter with the attributes, so their bits must not overlap.
inline constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
inline constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
inline constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
inline constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
// This can also be the low half of a real position, such as 0x1FFFFFFFF.
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0, GetFileExMaxInfoLevel = 1 };

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  // The high half comes first: 5 GiB is high 1 and low 0x40000000.
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
// 4 bytes of attributes, three 8-byte times and two 4-byte size halves, without padding.
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == 36);

using PLARGE_INTEGER = LARGE_INTEGER*;
using LPFILETIME = FILETIME*;

// Internal holds 0, STATUS_PENDING while the operation runs, or 0xC0070000 | the Win32
// error it ended with; InternalHigh the bytes transferred. Offset/OffsetHigh position
// reads and writes of files.
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  // The two offset halves and Pointer share the same 8 bytes, so setting one overwrites the other.
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
};
// Four 8-byte parts, which holds only with 64-bit pointers.
static_assert(sizeof(OVERLAPPED) == 32);
using LPOVERLAPPED = OVERLAPPED*;

inline constexpr ULONG_PTR STATUS_PENDING = 0x00000103;
// A failed operation counts as completed too, since its error code differs from STATUS_PENDING.
// The pointer must not be null.
inline bool HasOverlappedIoCompleted(const OVERLAPPED* ov) { return ov->Internal != STATUS_PENDING; }
