// The process-wide table of popup menus behind HMENU handles.
#include "platform/shell/popup_menu.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"

namespace {

// Keeps the menus in one process-wide map from handle value to item vector, under a single mutex
// held for each lookup and change. The vector's order is the menu's order, so a position is an
// index and shifts when an item is inserted before it. A pointer from Find may be used only while
// the lock is held, since another thread could otherwise destroy the menu under it.
struct MenuItem {
  UINT id = 0;
  bool separator = false;
  std::u16string text;
};

struct MenuTable {
  std::mutex lock;
  std::map<uintptr_t, std::vector<MenuItem>> menus;
  // Menu handles are odd numbers from a range no other handle kind uses here.
  uintptr_t next = 0x4D000001;
};

MenuTable& Table() {
  static MenuTable table;
  return table;
}

// Lock held.
std::vector<MenuItem>* Find(HMENU menu) {
  auto it = Table().menus.find(reinterpret_cast<uintptr_t>(menu));
  return it != Table().menus.end() ? &it->second : nullptr;
}

constexpr UINT kNoId = 0xFFFFFFFFu;

}  // namespace

HMENU CreatePopupMenu() {
  std::lock_guard<std::mutex> hold(Table().lock);
  const uintptr_t handle = Table().next;
  // A step of two keeps handles odd: 0x4D000001, then 0x4D000003. DestroyMenu does not wind the
  // counter back, so a stale handle does not come to name a newer menu.
  Table().next += 2;
  Table().menus.emplace(handle, std::vector<MenuItem>{});
  return reinterpret_cast<HMENU>(handle);
}

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::mutex> hold(Table().lock);
  if (Table().menus.erase(reinterpret_cast<uintptr_t>(menu)) == 0) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text) {
  std::lock_guard<std::mutex> hold(Table().lock);
  auto* items = Find(menu);
  if (items == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (items->size() >= static_cast<size_t>(MENU_MAX_ITEMS)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  size_t at = items->size();
  // With three items, position 1 inserts before the second, while 3 or more leaves the insertion
  // point at the end.
  if ((flags & MF_BYPOSITION) != 0) {
    if (position < at) at = position;
  } else {
    // Separators are passed over because their stored id is 0, which would otherwise match a
    // search for command 0.
    at = 0;
    while (at < items->size() && ((*items)[at].separator || (*items)[at].id != position)) ++at;
    if (at == items->size()) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
  }
  MenuItem item;
  item.separator = (flags & MF_SEPARATOR) != 0;
  item.id = item.separator ? 0 : static_cast<UINT>(idNewItem);
  if (!item.separator && text != nullptr) item.text = text;
  items->insert(items->begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR text) {
  // Takes no lock itself: InsertMenuW locks the same non-recursive mutex. The largest position is
  // past the end of a menu and so appends.
  return InsertMenuW(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, idNewItem, text);
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::mutex> hold(Table().lock);
  const auto* items = Find(menu);
  if (items == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(items->size());
}

UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard<std::mutex> hold(Table().lock);
  const auto* items = Find(menu);
  if (items == nullptr || position < 0 || static_cast<size_t>(position) >= items->size()) return kNoId;
  const MenuItem& item = (*items)[static_cast<size_t>(position)];
  return item.separator ? kNoId : item.id;
}
