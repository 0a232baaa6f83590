// RegisterWindowMessage: ids from the shared name table, so every caller agrees on them.
#include "platform/text/code_page.h"
#include "platform/window/atom_table.h"
#include "platform/window/message_queue.h"

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name) return zel::window::AddNameAtom({});
  // Read at most one unit past the limit, so an over-long name is refused without a scan.
  size_t length = 0;
  while (length <= 255 && name[length]) ++length;
  return zel::window::AddNameAtom(std::u16string_view(name, length));
}

UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name) return zel::window::AddNameAtom({});
  const std::u16string wide = zel::text::AnsiToWide(name);
  return RegisterWindowMessageW(wide.c_str());
}
