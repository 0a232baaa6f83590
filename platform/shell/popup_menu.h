// Popup menus as handles holding an ordered list of items (command id, text, separator): what
// context menus are built into and read back from. Nothing is ever drawn.
#pragma once

#include "platform/base/win_types.h"

inline constexpr UINT MF_BYCOMMAND = 0x00000000;
inline constexpr UINT MF_STRING = 0x00000000;
inline constexpr UINT MF_BYPOSITION = 0x00000400;
inline constexpr UINT MF_SEPARATOR = 0x00000800;
inline constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;
// Items a menu holds at most; inserting more fails with ERROR_NOT_ENOUGH_MEMORY.
inline constexpr int MENU_MAX_ITEMS = 4096;

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
// position is an index with MF_BYPOSITION (past the end appends), else the command id of the
// item to insert before (ERROR_MENU_ITEM_NOT_FOUND when no item has it).
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR text);
// -1 with ERROR_INVALID_MENU_HANDLE for a handle that is no menu.
int GetMenuItemCount(HMENU menu);
// 0xFFFFFFFF for a separator or a position outside the menu.
UINT GetMenuItemID(HMENU menu, int position);
