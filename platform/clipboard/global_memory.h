// Global memory blocks (GlobalAlloc and its family): the handles clipboard data is passed in.
#pragma once

#include "platform/base/win_types.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
// The largest block handed out; larger requests fail with ERROR_NOT_ENOUGH_MEMORY.
inline constexpr SIZE_T GLOBAL_MAX_BLOCK_BYTES = 64u * 1024u * 1024u;

// Every block is zeroed and movable in name only: its address never changes while it lives.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// NULL with ERROR_INVALID_HANDLE for a handle that is no block; NULL for an empty block.
LPVOID GlobalLock(HGLOBAL memory);
// FALSE once the lock count reaches zero (last error NO_ERROR) or for a bad handle.
BOOL GlobalUnlock(HGLOBAL memory);
// 0 for a handle that is no block.
SIZE_T GlobalSize(HGLOBAL memory);
// NULL when freed; the handle itself, with ERROR_INVALID_HANDLE, when it is no block.
HGLOBAL GlobalFree(HGLOBAL memory);
