// The menu template reader: every item with its depth, then the search inside the first pop-up.
#include "api/menu_template.h"

#include <vector>

namespace orvapiM {
namespace {

// Flattens a menu template into a list of items tagged with their nesting depth, then scans that
// list for a command identifier. MenuReader moves one cursor forward through the bytes and
// recurses for each pop-up. A failed read ends the whole parse, so the search runs only over a
// fully read template.
constexpr WORD MF_POPUP = 0x0010;
constexpr WORD MF_END = 0x0080;
constexpr size_t kHeaderBytes = 4;

struct MenuItem {
  int depth;
  bool popup;
  WORD id;
  std::u16string text;
};

class MenuReader {
 public:
  explicit MenuReader(std::span<const BYTE> data) : m_data(data) {}

  bool ReadAll(std::vector<MenuItem>* items) {
    WORD version = 0;
    WORD offset = 0;
    if (!Word(&version) || !Word(&offset) || version != 0) return false;
    // The offset is counted from the end of the 4-byte header, so 6 puts the first item at byte
    // 10. The size test must precede Level, because Word's unsigned subtraction would wrap with
    // m_pos past the end.
    m_pos = kHeaderBytes + offset;
    return m_pos <= m_data.size() && Level(0, items);
  }

 private:
  bool Word(WORD* value) {
    if (m_data.size() - m_pos < 2) return false;
    *value = static_cast<WORD>(m_data[m_pos] | m_data[m_pos + 1] << 8);
    m_pos += 2;
    return true;
  }
  bool Text(std::u16string* text) {
    for (WORD unit = 0;;) {
      if (!Word(&unit)) return false;
      if (unit == 0) return true;
      text->push_back(static_cast<char16_t>(unit));
    }
  }
  bool Level(int depth, std::vector<MenuItem>* items) {
    for (;;) {
      WORD flags = 0;
      if (!Word(&flags)) return false;
      MenuItem item{depth, (flags & MF_POPUP) != 0, 0, {}};
      if (!item.popup && !Word(&item.id)) return false;
      if (!Text(&item.text)) return false;
      items->push_back(std::move(item));
      // Children follow their pop-up directly, so they are read before its own end flag is tested.
      if ((flags & MF_POPUP) != 0 && (depth + 1 >= kMaxMenuDepth || !Level(depth + 1, items))) return false;
      if ((flags & MF_END) != 0) return true;
    }
  }

  std::span<const BYTE> m_data;
  size_t m_pos = 0;
};

}  // namespace

std::optional<std::u16string> FirstPopupItemText(std::span<const BYTE> menuTemplate, WORD commandId) {
  std::vector<MenuItem> items;
  if (!MenuReader(menuTemplate).ReadAll(&items)) return std::nullopt;
  // The sub-menu at position 0, as GetSubMenu(menu, 0) takes it.
  if (items.empty() || !items[0].popup) return std::nullopt;
  // A second item at depth 0 ends the first pop-up; deeper sub-menus stay in the search.
  for (size_t i = 1; i < items.size() && items[i].depth > 0; ++i)
    if (!items[i].popup && items[i].id == commandId) return items[i].text;
  return std::nullopt;
}

}  // namespace orvapiM
